/*
 * Turns a batch request into a running MachineOperation. start and startUpgrade log the request,
 * stop at an empty command list where commands are needed, copy the batch settings and give launch
 * a routine that each worker runs over its shard. launch connects the operation's signals to this
 * service before starting it, so block results are logged and forwarded, and the end of a batch
 * reaches finished, which takes the batch out of m_batches and schedules its deletion. cancelAll
 * empties m_batches first, so the batches it cancels are not found by finished.
 */
#include "batch_service.h"

#include "app/logger.h"
#include "engine/scan_workers.h"
#include "miner/command_vocabulary.h"

#include <algorithm>

namespace {

// Gives one bracketed list of addresses per shard, joined by commas: two shards of one and two
// machines give "[a], [b, c]". A machine without an address shows as an empty entry.
QString shardsText(const QList<QList<ScanIpModel>> &shards) {
    QStringList texts;
    for (const QList<ScanIpModel> &shard : shards) {
        QStringList addresses;
        for (const ScanIpModel &item : shard)
            addresses << item.ip.value_or(QString());
        texts << QLatin1Char('[') + addresses.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return texts.join(QStringLiteral(", "));
}

// The name a batch goes by in the log, as the operation that starts it is called.
QString runnerName(BatchService::Kind kind) {
    switch (kind) {
    case BatchService::Kind::Common:
        return QStringLiteral("multiCommonAction");
    case BatchService::Kind::Free:
        return QStringLiteral("multiCommandAction");
    case BatchService::Kind::SwitchMode:
        return QStringLiteral("multiSwitchModeAction");
    }
    // Reached only for a value outside the three enumerators; the log line then starts with no
    // name.
    return QString();
}

// Logs the error and returns true only for an empty list; callers then return null and create no
// operation.
bool refusedAsEmpty(const QStringList &commands) {
    if (!commands.isEmpty())
        return false;
    Logger::log(QStringLiteral("错误: 指令为空 cmdList = []"));
    return true;
}

} // namespace

BatchService::BatchService(QObject *parent) : QObject(parent) {}

BatchService::~BatchService() {
    cancelAll();
}

MachineOperation *BatchService::start(Kind kind, const QList<QList<ScanIpModel>> &shards, const QStringList &commands,
                                      const ScanSettings &settings, bool useDefaultMachineGateway) {
    Logger::log(runnerName(kind) + QStringLiteral(" 开始执行 - devicesList = [") + shardsText(shards) +
                QStringLiteral("] cmdList = [") + CommandVocabulary::maskForLog(commands).join(QStringLiteral(", ")) +
                QStringLiteral("]"));
    // Common and SwitchMode batches need commands; a Free batch goes on even with an empty list.
    if (kind != Kind::Free && refusedAsEmpty(commands))
        return nullptr;
    // The shard count is the worker count, and windowPerWorker sizes each worker's window from it
    // and the in-flight setting.
    BatchStart start = startMessage(commands, int(shards.size()), settings);
    start.useDefaultMachineGateway = useDefaultMachineGateway;
    // BatchWindow skips its per-kind check only for Free batches, so every machine is sent the
    // typed commands.
    start.sendAsTyped = kind == Kind::Free;
    // The routine captures start by value because it runs after this call has returned.
    if (kind == Kind::SwitchMode)
        return launch(shards, [start](const QList<ScanIpModel> &shard, const WorkerContext &context) {
            BatchWorkers::isolateMultiSwitchMode(shard, start, context);
        });
    return launch(shards, [start](const QList<ScanIpModel> &shard, const WorkerContext &context) {
        BatchWorkers::isolateMultiPing(shard, start, context);
    });
}

MachineOperation *BatchService::startUpgrade(const QList<QList<ScanIpModel>> &shards, const QStringList &commands,
                                             UpgradeStart upgrade) {
    // The pieces are thousands of long hex texts: the log gets their count, not their bytes.
    Logger::log(QStringLiteral("multiUpgradeAction 开始执行 - devicesList = [") + shardsText(shards) +
                QStringLiteral("] cmdList = [%1 条指令]").arg(commands.size()));
    if (refusedAsEmpty(commands))
        return nullptr;
    upgrade.commands = commands;
    return launch(shards, [upgrade](const QList<ScanIpModel> &shard, const WorkerContext &context) {
        UpgradeWorker::isolateMultiUpgrade(shard, upgrade, context);
    });
}

BatchStart BatchService::startMessage(const QStringList &commands, int workers, const ScanSettings &settings) const {
    BatchStart start;
    start.commands = commands;
    start.threadDelaySeconds = settings.threadDelay;
    // The time-out and pause come from this service's setters, not from settings, and are fixed
    // for the batch once copied here.
    start.timeoutMs = m_timeoutMs;
    start.switchModePauseMs = m_switchModePauseMs;
    // The scan's in-flight setting bounds a batch too: the same sockets, the same kernel limits.
    start.window = ScanWorkers::windowPerWorker(settings.inFlightAddresses, workers);
    return start;
}

MachineOperation *BatchService::launch(const QList<QList<ScanIpModel>> &shards,
                                       const MachineOperation::Routine &routine) {
    // The operation goes into m_batches before start runs, so a finished signal emitted during a
    // failed start still finds it. Deletion is deferred, so raw stays valid for startFailed and
    // for the caller.
    auto operation = std::make_unique<MachineOperation>();
    MachineOperation *raw = operation.get();
    // The operation's int tag is dropped; listeners get the batch pointer instead, which tells
    // concurrent batches apart.
    connect(raw, &MachineOperation::resultsArrived, this, [this, raw](int, const QList<MachineResult> &results) {
        logResults(results);
        emit resultsArrived(raw, results);
    });
    connect(raw, &MachineOperation::finished, this,
            [this, raw](const MachineOperationOutcome &outcome) { finished(raw, outcome); });
    m_batches.push_back(std::move(operation));
    if (!raw->start(shards, routine)) {
        Logger::log(QStringLiteral("指令线程启动失败"));
        emit startFailed(raw);
    }
    return raw;
}

// One line with the whole block as encoded key/value pairs, then one line per machine.
void BatchService::logResults(const QList<MachineResult> &results) {
    QStringList texts;
    for (const MachineResult &result : results)
        texts << MachineResults::encode(result.key, result.value());
    Logger::log(QStringLiteral("发送指令, 收到返回值 [") + texts.join(QStringLiteral(", ")) + QStringLiteral("]"));
    for (const MachineResult &result : results)
        Logger::log(QStringLiteral("解析更改后的返回值 {key: %1, value: %2}").arg(result.key, result.value()));
}

void BatchService::finished(MachineOperation *batch, const MachineOperationOutcome &outcome) {
    const auto it =
        std::find_if(m_batches.begin(), m_batches.end(),
                     [batch](const std::unique_ptr<MachineOperation> &kept) { return kept.get() == batch; });
    // A batch already taken out by cancelAll is not found and ends here with no batchFinished.
    if (it == m_batches.end())
        return;
    // Ownership leaves the vector before the emit, so a listener that starts or cancels batches
    // cannot invalidate the iterator.
    std::unique_ptr<MachineOperation> operation = std::move(*it);
    m_batches.erase(it);
    Logger::log(QStringLiteral("计算完毕 整体结束, 已经kill所有线程. 耗时: [%1]").arg(outcome.elapsedMs));
    emit batchFinished(batch, outcome);
    // Released from the event loop: this runs inside the operation's own signal.
    operation.release()->deleteLater();
}

void BatchService::cancelAll() {
    // Moving the list out first makes finished find nothing for these batches. The operations are
    // destroyed when this local vector goes out of scope.
    std::vector<std::unique_ptr<MachineOperation>> batches = std::move(m_batches);
    m_batches.clear();
    for (const std::unique_ptr<MachineOperation> &batch : batches)
        batch->cancel();
}
