/*
 * Drives a scan from the main thread. reScan checks segments and addresses, splits them into
 * shards, empties the farm's stored machines and starts one MachineOperation with one routine per
 * shard. Each ScanBlock goes through handleBlock, which counts answers and stores records. A scan
 * ends through finish, reached from workersFinished, from stop or from a failed store. finish
 * keeps the census only when there is no error and always emits scanFinished with the stored
 * count. cancel ends a scan without any of this.
 */
#include "scan_coordinator.h"

#include "app/logger.h"
#include "db/db_error.h"
#include "db/machine_log_dao.h"
#include "db/scan_ip_dao.h"
#include "db/scan_state_dao.h"
#include "engine/scan_list_utils.h"
#include "engine/scan_workers.h"
#include "service/place_service.h"

#include <QDateTime>

ScanCoordinator::ScanCoordinator(Services services, QObject *parent) : QObject(parent), m_services(services) {
    // Emits progressChanged every second while workers run, so elapsed time moves on even when no
    // block arrives.
    m_progressTicker.setInterval(1000);
    connect(&m_progressTicker, &QTimer::timeout, this, &ScanCoordinator::progressChanged);
}

ScanCoordinator::~ScanCoordinator() {
    cancel();
}

double ScanCoordinator::progress() const {
    // For example, 50 addresses with both answers out of 200 gives 0.25; qMin caps the value at 1.
    if (m_scanTotal <= 0 || m_addressesDone <= 0)
        return 0.0;
    return qMin(1.0, double(m_addressesDone) / double(m_scanTotal));
}

ScanProgress ScanCoordinator::progressNow() const {
    if (!m_isScanning)
        return {};
    return {m_addressesDone, m_scanTotal, m_machinesFound, m_clock.isValid() ? m_clock.elapsed() : 0, m_timeoutMs};
}

bool ScanCoordinator::reScan(const ScanSettings &settings) {
    if (m_isScanning) {
        Logger::log(QStringLiteral("扫描正在进行中, 忽略本次扫描请求"));
        return false;
    }
    // Scanning is set before the checks, so each early return below clears it again. A request
    // that ends at once with a problem still returns true, because it was taken.
    setScanning(true);

    // The farm this scan is of, as it was when it started: only its records are replaced.
    m_placeId = m_services.place->currentPlaceId();
    const QStringList segments = m_services.place->currentEnableSegment();
    if (segments.isEmpty()) {
        emit problem(ScanProblem::NoSegments, QString());
        setScanning(false);
        return true;
    }

    QList<ScanIpModel> addresses;
    try {
        addresses = m_services.scanIpDao->getScanIpList(segments, m_placeId);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("读取扫描IP失败: ") + QString::fromUtf8(error.what()));
    }
    if (addresses.isEmpty()) {
        emit problem(ScanProblem::NoAddresses, QString());
        setScanning(false);
        return true;
    }
    Logger::log(QStringLiteral("共计查询到了%1条IP数据").arg(addresses.size()));
    addresses = HiUtils::removeDuplicates(addresses);
    Logger::log(QStringLiteral("去重之后, 共计查询到了%1条IP数据").arg(addresses.size()));

    // Workers and addresses are known before anything is emptied: a scan that cannot run keeps the table.
    const QList<ScanWorkers::Target> targets = ScanWorkers::targetsOf(std::exchange(addresses, {}));
    // Clamped between 1 and the number of targets: 3 targets with threadCount 8 give 3 shards, and
    // threadCount 0 gives 1.
    const int shardsWanted = qMax(1, qMin(int(targets.size()), qMax(1, settings.threadCount)));
    Logger::log(QStringLiteral("自动扫描需要拆分为 %1 个分片（线程）").arg(shardsWanted));
    const QList<QList<ScanWorkers::Target>> shards = HiUtils::splitList(targets, shardsWanted);
    Logger::log(QStringLiteral("主线数据已经生成完毕"));

    // The machines the farm had before, for the ones this scan will not hear.
    try {
        // The previous machines are kept before the table is emptied. A failure here is only
        // logged, and the scan goes on.
        if (m_services.scanStateDao)
            m_services.scanStateDao->keepPrevious(m_placeId);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("读取上次扫描的机器失败: ") + QString::fromUtf8(error.what()));
    }
    m_census.begin();
    // A failed empty has already ended the scan through failStore, which emitted problem and
    // scanFinished.
    if (!store(QStringLiteral("清空机器数据失败: "), [this] { m_services.machineDao->cleanMachineLog(m_placeId); }))
        return true;
    // m_scanTotal counts targets; each family's answers climb to this total separately.
    m_scanTotal = int(targets.size());
    m_scanDone = 0;
    m_familyDone[0] = m_familyDone[1] = 0;
    m_addressesDone = 0;
    m_machinesFound = 0;
    m_halfHeard.clear();
    m_familyEndReported = false;
    m_failure.clear();
    m_stopped = false;
    m_clock.start();
    emit tableEmptied();

    startWorkers(shards, settings.inFlightAddresses);
    emit progressChanged();
    Logger::log(QStringLiteral("主线程已经执行完毕"));
    return true;
}

void ScanCoordinator::cancel() {
    // m_operation is cleared before cancelling, so workerCount() reads 0 while the workers are
    // joined.
    if (auto operation = std::move(m_operation)) {
        operation->cancel();
        operation.reset(); // joins the workers; each returns at once on the stop event
    }
    m_progressTicker.stop();
    // No census is kept and no scanFinished is emitted: only the flag and the totals are cleared.
    if (m_isScanning) {
        m_scanDone = 0;
        m_scanTotal = 0;
        setScanning(false);
    }
}

void ScanCoordinator::stop() {
    // A failed store has already ended the scan through finish.
    if (!m_isScanning || !m_failure.isEmpty())
        return;
    // Answers already on their way are not stored: the scan ends with what the table holds now.
    if (auto operation = std::move(m_operation)) {
        operation->cancel();
        operation.reset();
    }
    // stopped=true limits the missing machines to addresses this scan heard in full.
    const int stored = finish(QString(), true);
    Logger::log(QStringLiteral("扫描已停止, 已保存机器数:[%1]").arg(stored));
}

void ScanCoordinator::startWorkers(const QList<QList<ScanWorkers::Target>> &shards, int inFlightAddresses) {
    m_operation = std::make_unique<MachineOperation>();
    MachineOperation *raw = m_operation.get();
    connect(raw, &MachineOperation::blockArrived, this,
            [this](const QVariant &payload) { handleBlock(payload.value<ScanBlock>()); });
    connect(raw, &MachineOperation::finished, this, &ScanCoordinator::workersFinished);

    // windowPerWorker divides the in-flight budget among the shards.
    const ScanWorkers::Options options{m_timeoutMs,
                                       ScanWorkers::windowPerWorker(inFlightAddresses, int(shards.size()))};
    // The workers read the records as the farm and its alert triggers are now.
    const ScanWorkers::Reading reading{m_placeId, m_services.place->triggers().currPlaceEnableTriggerList(),
                                       m_services.place->pools().poolList()};
    Logger::log(QStringLiteral("每个线程同时扫描 %1 个地址").arg(options.window));
    m_progressTicker.start();
    QList<WorkerPass::Routine> routines;
    for (const QList<ScanWorkers::Target> &shard : shards)
        routines << [shard, options, reading](const WorkerContext &context) {
            ScanWorkers::isolatePing(shard, context, options, reading);
        };
    // After the problem signal, cancel ends the scan quietly without scanFinished; the table has
    // already been emptied.
    if (!raw->start(m_scanTotal, routines)) {
        Logger::log(QStringLiteral("扫描线程启动失败"));
        emit problem(ScanProblem::WorkersNotStarted, QString());
        cancel();
    }
}

void ScanCoordinator::handleBlock(const ScanBlock &block) {
    // Blocks that arrive after the scan ended or failed are dropped.
    if (block.isEmpty() || !m_isScanning || !m_failure.isEmpty())
        return;
    const int answers = int(block.answers.size());
    m_scanDone += answers;
    // Index 0 counts Tessel answers and 1 counts the other family.
    m_familyDone[block.family == MinerFamily::Tessel ? 0 : 1] += answers;
    countAnswers(block.answers);
    emit progressChanged();
    // A block without records can still complete a family, so it reports before returning.
    if (block.records.isEmpty())
        return reportFamilyEnd();
    Logger::log(QStringLiteral("准备解析并入库 %1").arg(block.records.size()));
    if (!store(QStringLiteral("准备入库的日志数据解析失败 - "),
               [this, &block] { m_services.machineDao->saveBatchMachineLog(block.records); }))
        return;
    emit recordsStored();
    reportFamilyEnd();
}

void ScanCoordinator::reportFamilyEnd() {
    // With 200 targets, Tessel at 200 and Antminer at 150 reports once. If both families reach 200
    // before any report, nothing is reported.
    const bool oneComplete = m_familyDone[0] >= m_scanTotal || m_familyDone[1] >= m_scanTotal;
    const bool bothComplete = m_familyDone[0] >= m_scanTotal && m_familyDone[1] >= m_scanTotal;
    if (m_familyEndReported || !oneComplete || bothComplete)
        return;
    m_familyEndReported = true;
    emit passEnded();
}

void ScanCoordinator::workersFinished(const MachineOperationOutcome &outcome) {
    // A cancelled outcome has nothing to end: the scan it belonged to is already over.
    if (!m_isScanning || outcome.cancelled)
        return; // the workers of a scan that has already ended
    const int stored = finish(m_failure);
    Logger::log(QStringLiteral("计算完毕 整体结束, 已经kill所有线程. 耗时: [%1],共扫描到机器数:[%2]")
                    .arg(outcome.elapsedMs)
                    .arg(stored));
}

int ScanCoordinator::storedCount() const {
    try {
        return m_services.machineDao->selectCount(m_placeId);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("统计机器数量失败: ") + QString::fromUtf8(error.what()));
        return 0;
    }
}

// A DbError's reason goes to the operator and its message to the log; any other exception gives
// its what() to both.
bool ScanCoordinator::store(const QString &failureLog, const std::function<void()> &work) {
    try {
        work();
        return true;
    } catch (const DbError &error) {
        Logger::log(failureLog + error.message());
        failStore(error.reason());
    } catch (const std::exception &error) {
        Logger::log(failureLog + QString::fromUtf8(error.what()));
        failStore(QString::fromUtf8(error.what()));
    }
    return false;
}

void ScanCoordinator::failStore(const QString &error) {
    // A disk that cannot store one block will not store the next: stop asking the miners.
    m_failure = error;
    emit problem(ScanProblem::StoreFailed, error);
    finish(error);
}

void ScanCoordinator::countAnswers(const QList<ScanAnswer> &answers) {
    const auto isMiner = [](AddressState heard) {
        return heard == AddressState::Tessel || heard == AddressState::Antminer;
    };
    for (const ScanAnswer &answer : answers) {
        // An address counts once both families have its answer: a scan stopped in between has not heard it.
        const auto other = m_halfHeard.constFind(answer.ip);
        if (other == m_halfHeard.cend()) {
            m_halfHeard.insert(answer.ip, answer.state);
            continue;
        }
        if (isMiner(*other) || isMiner(answer.state))
            ++m_machinesFound;
        m_census.record(answer.ip, *other);
        m_census.record(answer.ip, answer.state);
        m_halfHeard.erase(other);
        ++m_addressesDone;
    }
}

void ScanCoordinator::keepCensus(bool stopped) {
    m_lastCensus = m_census.summary();
    try {
        if (m_services.scanStateDao) {
            m_lastCensus.missing = m_services.scanStateDao->missingSincePrevious(m_placeId);
            if (stopped) {
                // Only an address the stopped scan heard can tell that its machine has gone.
                QSet<QString> heard;
                // Only addresses with both answers are in the census, so these are the ones heard
                // in full.
                for (const auto &[ip, state] : m_census.states())
                    heard.insert(ip);
                m_lastCensus.missing.removeIf(
                    [&heard](const KnownMachine &machine) { return !heard.contains(machine.ip); });
            }
            // The stored states of this farm become this census, with its missing machines.
            m_services.scanStateDao->replace(m_placeId, m_census.states(), m_lastCensus.missing);
        }
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("保存扫描结果失败: ") + QString::fromUtf8(error.what()));
    }
    Logger::log(QStringLiteral("扫描结果: 矿机 %1, 未知 %2, 无应答 %3, 拒绝连接 %4, 失联 %5")
                    .arg(m_lastCensus.miners())
                    .arg(m_lastCensus.count(AddressState::Unknown))
                    .arg(m_lastCensus.count(AddressState::Silent))
                    .arg(m_lastCensus.count(AddressState::Refused))
                    .arg(m_lastCensus.missing.size()));
}

int ScanCoordinator::finish(const QString &error, bool stopped) {
    if (!m_isScanning)
        return 0;
    m_progressTicker.stop();
    m_stopped = stopped;
    // A failed scan keeps no census, so lastCensus stays that of the last scan that ended well.
    if (error.isEmpty())
        keepCensus(stopped);
    m_halfHeard.clear();
    m_scanDone = 0;
    m_scanTotal = 0;
    setScanning(false);
    // Workers still running (a failed store) stop; the operation is released from the event loop, outside its own
    // signal.
    if (m_operation) {
        // finish can run inside the operation's own finished signal, so the operation is released
        // and deleted later rather than destroyed while it is emitting.
        MachineOperation *raw = m_operation.release();
        raw->cancel();
        raw->deleteLater();
    }
    emit progressChanged();
    // storedCount logs a database failure and returns 0.
    const int stored = storedCount(); // counted once: the table and the log take it from here
    emit scanFinished(stored, error);
    return stored;
}

void ScanCoordinator::setScanning(bool scanning) {
    // scanningChanged is emitted only when the flag really changes.
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    emit scanningChanged(scanning);
}
