#include "batch_command_runner.h"

#include "app/logger.h"
#include "controller/machine_table_state.h"
#include "engine/scan_workers.h"
#include "miner/command_vocabulary.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

namespace {

QString shardsText(const QList<QList<ScanIpModel>> &devicesList) {
    QStringList shards;
    for (const QList<ScanIpModel> &shard : devicesList) {
        QStringList addresses;
        for (const ScanIpModel &item : shard)
            addresses << item.ip.value_or(QString());
        shards << QLatin1Char('[') + addresses.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return shards.join(QStringLiteral(", "));
}

} // namespace

BatchCommandRunner::BatchCommandRunner(HomeServices services, MachineTableState *table, QObject *parent)
    : QObject(parent), m_services(services), m_table(table) {}

BatchCommandRunner::~BatchCommandRunner() {
    cancelAll();
}

QList<QList<ScanIpModel>> BatchCommandRunner::shardsOf(const QList<ScanIpModel> &items) {
    const QList<QList<ScanIpModel>> shards = MachineOperation::split(items);
    Logger::log(QStringLiteral("需要拆分为 %1 个分片").arg(shards.size()));
    return shards;
}

MachineOperation *BatchCommandRunner::multiCommonAction(const QList<QList<ScanIpModel>> &devicesList,
                                                        const QStringList &cmdList, bool showSnackBar,
                                                        const QString &closeSheetId) {
    logStart(QStringLiteral("multiCommonAction"), devicesList, cmdList);
    if (refusedAsEmpty(cmdList, closeSheetId))
        return nullptr;
    return run(devicesList, cmdList, Worker::Common, showSnackBar, closeSheetId);
}

MachineOperation *BatchCommandRunner::multiSwitchModeAction(const QList<QList<ScanIpModel>> &devicesList,
                                                            const QStringList &cmdList) {
    logStart(QStringLiteral("multiSwitchModeAction"), devicesList, cmdList);
    if (refusedAsEmpty(cmdList, QString())) // the sheet stays open with its inputs
        return nullptr;
    return run(devicesList, cmdList, Worker::SwitchMode, true, SheetId::switchMode);
}

MachineOperation *BatchCommandRunner::multiUpgradeAction(const QList<QList<ScanIpModel>> &devicesList,
                                                         const QStringList &cmdList, UpgradeStart start) {
    // The pieces are thousands of long hex texts: the log gets their count, not their bytes.
    Logger::log(QStringLiteral("multiUpgradeAction 开始执行 - devicesList = [") + shardsText(devicesList) +
                QStringLiteral("] cmdList = [%1 条指令]").arg(cmdList.size()));
    if (refusedAsEmpty(cmdList, QString()))
        return nullptr;
    start.commands = cmdList;
    return launch(
        devicesList,
        [start](const QList<ScanIpModel> &shard, const WorkerContext &context) {
            UpgradeWorker::isolateMultiUpgrade(shard, start, context);
        },
        false, QString());
}

MachineOperation *BatchCommandRunner::multiCommandAction(const QList<QList<ScanIpModel>> &devicesList,
                                                         const QStringList &cmdList) {
    logStart(QStringLiteral("multiCommandAction"), devicesList, cmdList);
    return run(devicesList, cmdList, Worker::Free, false, QString());
}

void BatchCommandRunner::logStart(const QString &runner, const QList<QList<ScanIpModel>> &devicesList,
                                  const QStringList &cmdList) {
    Logger::log(runner + QStringLiteral(" 开始执行 - devicesList = [") + shardsText(devicesList) +
                QStringLiteral("] cmdList = [") + CommandVocabulary::maskForLog(cmdList).join(QStringLiteral(", ")) +
                QStringLiteral("]"));
}

bool BatchCommandRunner::refusedAsEmpty(const QStringList &cmdList, const QString &closeSheetId) {
    if (!cmdList.isEmpty())
        return false;
    Logger::log(QStringLiteral("错误: 指令为空 cmdList = []"));
    if (!closeSheetId.isEmpty())
        m_services.ui->closeSheet(closeSheetId);
    m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("指令为空"));
    return true;
}

BatchStart BatchCommandRunner::startMessage(const QStringList &cmdList, int workers) const {
    BatchStart start;
    start.commands = cmdList;
    start.useDefaultMachineGateway = m_useDefaultMachineGateway;
    if (m_services.place)
        start.threadDelaySeconds = m_services.place->threadDelay();
    start.timeoutMs = m_timeoutMs;
    start.switchModePauseMs = m_switchModePauseMs;
    // The scan's in-flight setting bounds a batch too: the same sockets, the same kernel limits.
    start.window = ScanWorkers::windowPerWorker(PlaceService::inFlightAddresses(), workers);
    return start;
}

MachineOperation *BatchCommandRunner::run(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList,
                                          Worker worker, bool showSnackBar, const QString &closeSheetId) {
    BatchStart start = startMessage(cmdList, int(devicesList.size()));
    start.sendAsTyped = worker == Worker::Free;
    const MachineOperation::Routine routine =
        worker != Worker::SwitchMode
            ? MachineOperation::Routine([start](const QList<ScanIpModel> &shard, const WorkerContext &context) {
                  BatchWorkers::isolateMultiPing(shard, start, context);
              })
            : MachineOperation::Routine([start](const QList<ScanIpModel> &shard, const WorkerContext &context) {
                  BatchWorkers::isolateMultiSwitchMode(shard, start, context);
              });
    return launch(devicesList, routine, showSnackBar, closeSheetId);
}

MachineOperation *BatchCommandRunner::launch(const QList<QList<ScanIpModel>> &devicesList,
                                             const MachineOperation::Routine &routine, bool showSnackBar,
                                             const QString &closeSheetId) {
    auto operation = std::make_unique<MachineOperation>();
    MachineOperation *raw = operation.get();
    connect(raw, &MachineOperation::resultsArrived, this, [this, raw](int, const QList<MachineResult> &results) {
        parseResult(results);
        emit resultsArrived(raw, results);
    });
    connect(raw, &MachineOperation::finished, this,
            [this, raw](const MachineOperationOutcome &outcome) { finished(raw, outcome); });
    m_batches.push_back({std::move(operation), showSnackBar, closeSheetId});
    if (!raw->start(devicesList, routine)) {
        Logger::log(QStringLiteral("指令线程启动失败"));
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("指令线程启动失败"));
    }
    return raw;
}

void BatchCommandRunner::parseResult(const QList<MachineResult> &results) {
    QStringList texts;
    for (const MachineResult &result : results)
        texts << MachineResults::encode(result.key, result.value());
    Logger::log(QStringLiteral("发送指令, 收到返回值 [") + texts.join(QStringLiteral(", ")) + QStringLiteral("]"));
    for (const MachineResult &result : results)
        Logger::log(QStringLiteral("解析更改后的返回值 {key: %1, value: %2}").arg(result.key, result.value()));
}

void BatchCommandRunner::finished(MachineOperation *operation, const MachineOperationOutcome &outcome) {
    const auto it = std::find_if(m_batches.begin(), m_batches.end(),
                                 [operation](const Batch &batch) { return batch.operation.get() == operation; });
    if (it == m_batches.end())
        return;
    Batch batch = std::move(*it);
    m_batches.erase(it);
    Logger::log(QStringLiteral("计算完毕 整体结束, 已经kill所有线程. 耗时: [%1]").arg(outcome.elapsedMs));
    if (batch.showSnackBar && !outcome.cancelled)
        showSnackMessage(outcome);
    if (!batch.closeSheetId.isEmpty())
        m_services.ui->closeSheet(batch.closeSheetId);
    emit batchFinished(operation, outcome);
    // Released from the event loop: this runs inside the operation's own signal.
    batch.operation.release()->deleteLater();
}

void BatchCommandRunner::showSnackMessage(const QStringList &successList, const QStringList &failList) {
    MachineOperationOutcome outcome;
    outcome.successList = successList;
    outcome.failList = failList;
    showSnackMessage(outcome);
}

void BatchCommandRunner::showSnackMessage(const MachineOperationOutcome &outcome) {
    UiText text(QStringLiteral("操作成功"), {{QStringLiteral("count"), QString::number(outcome.successList.size())}});
    if (!outcome.failList.isEmpty())
        text.addLine(
            UiText(QStringLiteral("操作失败"), {{QStringLiteral("count"), QString::number(outcome.failList.size())}}));
    if (!outcome.skipList.isEmpty()) {
        text.addLine(
            UiText(QStringLiteral("已跳过"), {{QStringLiteral("count"), QString::number(outcome.skipList.size())}}));
        // Each reason once: a mixed farm skips a thousand Antminer units for one reason.
        QStringList seen;
        for (const QString &ip : outcome.skipList) {
            const UiText reason = outcome.reasons.value(ip);
            if (reason.isEmpty() || seen.contains(reason.key))
                continue;
            seen << reason.key;
            text.addLine(reason);
        }
    }
    const auto closed = [] { Logger::log(QStringLiteral("SnackBar关闭了, 清空successList 与 failList")); };
    if (outcome.failList.isEmpty() && outcome.skipList.isEmpty()) {
        m_services.ui->showMessage(text, {}, {}, closed);
        return;
    }
    m_services.ui->showMessage(
        text, QStringLiteral("查看失败列表"),
        [this, failures = BatchFailures::fromOutcome(outcome)] { openFailures(failures); }, closed);
}

void BatchCommandRunner::openFailures(const QList<BatchFailure> &failures) {
    m_shownFailures = failures;
    m_services.ui->openSheet(SheetId::batchFailures);
}

void BatchCommandRunner::showFailuresInTable() {
    QStringList addresses;
    for (const BatchFailure &failure : std::as_const(m_shownFailures))
        addresses << failure.ip;
    m_services.ui->closeSheet(SheetId::batchFailures);
    if (!addresses.isEmpty())
        showFailures(addresses);
}

void BatchCommandRunner::exportFailures() {
    const QList<BatchFailure> failures = m_shownFailures;
    m_services.ui->pickFolder(QStringLiteral("导出"), [this, failures](const QString &folder) {
        if (folder.isEmpty())
            return;
        const QString path = QDir(folder).filePath(BatchFailures::csvFileName(QDateTime::currentMSecsSinceEpoch()));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(BatchFailures::toCsv(failures)) < 0 || !file.commit()) {
            Logger::log(QStringLiteral("导出失败列表失败: ") + path + QStringLiteral(" - ") + file.errorString());
            m_services.ui->alert(QStringLiteral("错误"),
                                 UiText(QStringLiteral("导出失败"),
                                        {{QStringLiteral("error"), path + QStringLiteral(": ") + file.errorString()}}));
            return;
        }
        Logger::log(QStringLiteral("导出失败列表: ") + path);
        m_services.ui->alert(QStringLiteral("导出成功"),
                             UiText(QStringLiteral("导出文件路径"), {{QStringLiteral("path"), path}}));
    });
}

void BatchCommandRunner::showFailures(const QStringList &failList) {
    // Addresses joined by "," are searched exactly; a single one keeps a trailing "," so that it is too.
    QString search = failList.join(QLatin1Char(','));
    if (failList.size() == 1)
        search += QLatin1Char(',');
    m_table->setSearchText(search);
    m_table->setPageIndex(1);
    m_table->reload();
    m_table->clearSelection();
    emit regionChanged(ViewRegion::dataTable);
    emit regionChanged(ViewRegion::dataPager);
    emit regionChanged(ViewRegion::homeSearch);
    emit regionChanged(ViewRegion::segmentButton);
}

void BatchCommandRunner::showDelayDialog() {
    Logger::log(QStringLiteral("展示过渡动画"));
    m_services.ui->openSheet(SheetId::inProgress);
}

void BatchCommandRunner::cancelAll() {
    std::vector<Batch> batches = std::move(m_batches);
    m_batches.clear();
    for (Batch &batch : batches)
        batch.operation->cancel();
}
