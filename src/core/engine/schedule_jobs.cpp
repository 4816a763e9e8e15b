/*
 * Runs the sleep and wake schedules as cron jobs and arbitrates, by a file lock, which process
 * runs them. startJob builds one CronScheduler per schedule id in m_jobs; each firing calls
 * doExecCronJob, which opens a Run in m_runs, waits in proceedWhenNoScan while a scan runs, then
 * sendCommands hands the chosen machines to the batch service. The run ends in endRun, called when
 * the batch finishes, fails to start, finds nothing to do, or is aborted by stopJob or a store
 * change; endRun always calls the scheduler's done callback. Each schedule id has at most one Run
 * at a time.
 */
#include "schedule_jobs.h"

#include "app/logger.h"
#include "db/machine_log_dao.h"
#include "engine/batch_service.h"
#include "engine/machine_operation.h"
#include "model/key_value_model.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace {

// Every machine sent a command gets this one port, whatever port it was scanned on.
constexpr int kApiPort = 4028;

// Callers begin their text with "]" so the line reads "[PlaceService] ...".
void log(const QString &text) {
    Logger::log(QStringLiteral("[PlaceService") + text);
}

// Action "1" is sleep, anything else (empty included) is wake; commandsOf below makes the same
// choice, "softoff" for "1" and "reboot" otherwise.
QString actionWord(const QString &action) {
    return action == QLatin1String("1") ? QStringLiteral("睡眠") : QStringLiteral("唤醒");
}

QStringList commandsOf(const QString &action) {
    return action == QLatin1String("1") ? QStringList{QStringLiteral("ascset|0,softoff")}
                                        : QStringList{QStringLiteral("ascset|0,reboot,1")};
}

} // namespace

ScheduleJobs::ScheduleJobs(PlaceService *place, MachineLogDao *machineDao, BatchService *batches,
                           std::function<bool()> isScanning, QObject *parent)
    : ScheduleJobFollower(parent), m_place(place), m_machineDao(machineDao), m_batches(batches),
      m_isScanning(std::move(isScanning)) {
    // Every finished batch of the service arrives here; onBatchFinished ignores those that belong
    // to no run.
    connect(m_batches, &BatchService::batchFinished, this,
            [this](MachineOperation *batch, const MachineOperationOutcome &) { onBatchFinished(batch); });
    // Any change to the store, whoever makes it, re-checks the runs under way, so a deleted or
    // disabled schedule stops mid-run.
    if (m_place)
        connect(&m_place->schedules(), &ScheduleStore::scheduleListChanged, this, &ScheduleJobs::onScheduleListChanged);
    // Default retry pause for a lock held elsewhere; setLockRetryMs overrides it.
    m_lockRetry.setInterval(15 * 1000);
    // The timer only runs after takeRunLock lost; it stops itself on the first success, including
    // when the lock proves unusable and tryRunLock lets this process run anyway.
    connect(&m_lockRetry, &QTimer::timeout, this, [this] {
        if (!tryRunLock())
            return;
        m_lockRetry.stop();
        Logger::log(QStringLiteral("计划任务和自动扫描改由本进程运行: ") + thisProcess());
        emit runLockTaken();
    });
}

ScheduleJobs::~ScheduleJobs() {
    stopAllJobs();
}

QString ScheduleJobs::defaultRunLockPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/schedules.lock");
}

// For "/usr/bin/app daemon --x" this gives "app daemon (pid N)"; a first argument starting with
// "-" is an option, not a command, and is left out.
QString ScheduleJobs::thisProcess() {
    const QStringList arguments = QCoreApplication::arguments();
    QString program = QFileInfo(arguments.value(0)).fileName();
    const QString command = arguments.value(1);
    if (!command.isEmpty() && !command.startsWith(QLatin1Char('-')))
        program += QLatin1Char(' ') + command;
    return QStringLiteral("%1 (pid %2)").arg(program).arg(QCoreApplication::applicationPid());
}

// Three outcomes: the lock is taken (true), another process holds it (false, holder recorded), or
// the lock cannot work at all (true, logged). The FileLock is made once and reused on later tries.
bool ScheduleJobs::tryRunLock() {
    if (!m_runLock) {
        const QString path = m_runLockPath.isEmpty() ? defaultRunLockPath() : m_runLockPath;
        const QString folder = QFileInfo(path).absolutePath();
        // The data folder also keeps the key of the sealed passwords: when it is made here, only its owner enters.
        if (!QFileInfo::exists(folder) && QDir().mkpath(QFileInfo(folder).absolutePath()))
            QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_runLock = std::make_unique<FileLock>(path);
    }
    if (m_runLock->tryLock()) {
        m_runLock->setHolderText(thisProcess());
        m_runLockHolder.clear();
        return true;
    }
    // An empty holder text, e.g. a holder that has not written it yet, is reported as "another
    // process".
    if (m_runLock->heldElsewhere()) {
        const QString holder = m_runLock->holderText();
        m_runLockHolder = holder.isEmpty() ? QStringLiteral("another process") : holder;
    } else {
        // A lock that cannot be made at all guards nothing: the work runs here rather than nowhere.
        Logger::log(QStringLiteral("计划任务锁无法使用, 本进程照常运行: ") + m_runLock->path() + QStringLiteral(" - ") +
                    m_runLock->errorString());
        m_runLockHolder.clear();
        return true;
    }
    return false;
}

// Idempotent: a held lock returns at once without touching the retry timer.
bool ScheduleJobs::takeRunLock() {
    if (holdsRunLock())
        return true;
    if (tryRunLock()) {
        m_lockRetry.stop();
        return true;
    }
    Logger::log(QStringLiteral("计划任务和自动扫描已由 ") + m_runLockHolder + QStringLiteral(" 运行, 本进程不运行"));
    m_lockRetry.start();
    return false;
}

// unlock on a lock never made is skipped; holdsRunLock then reads false, and runsElsewhere reads
// false because the timer is stopped.
void ScheduleJobs::releaseRunLock() {
    m_lockRetry.stop();
    if (m_runLock)
        m_runLock->unlock();
}

// The expression is parsed before anything else, so an unreadable one throws and leaves any job
// already under this id running unchanged.
void ScheduleJobs::startJob(const ScheduleModel &schedule) {
    const QString id = schedule.id.value_or(QString());
    const QString code = schedule.scheduleCode.value_or(QString());
    QString error;
    const std::optional<CronExpression> expression = CronExpression::parse(code, &error);
    if (!expression)
        throw std::invalid_argument(
            QStringLiteral("调度表达式无法读取: \"%1\" (%2), 调度: %3").arg(code, error, id).toStdString());
    // Replacing a job also aborts a run of the old one that is under way.
    if (m_jobs.contains(id))
        stopJob(id);
    // The lambda holds a copy of the schedule as it was now; doExecCronJob re-reads the enable
    // switch from the store for that reason.
    auto *scheduler = new CronScheduler(
        *expression, [this, schedule](const CronScheduler::Done &done) { doExecCronJob(schedule, done); }, this);
    if (m_clock)
        scheduler->setClock(m_clock);
    scheduler->start();
    m_jobs.insert(id, scheduler);
    log(QStringLiteral("] - 调度器已启动: ") + id + QStringLiteral(" ") + code + QStringLiteral(" 下次执行: ") +
        scheduler->nextDue().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// The scheduler is taken out first, and a run under the id is ended even when no scheduler is
// found and the call then throws.
void ScheduleJobs::stopJob(const QString &scheduleId) {
    CronScheduler *scheduler = m_jobs.take(scheduleId);
    abortRun(scheduleId);
    if (!scheduler)
        throw std::invalid_argument(QStringLiteral("没有找到调度器: %1").arg(scheduleId).toStdString());
    // Read before close so the log line still has the expression text.
    const KeyValueModel pair{scheduleId, scheduler->expression().text()};
    scheduler->close();
    scheduler->deleteLater(); // its own run may be on the stack
    log(QStringLiteral("] kv = ") + pair.toString() + QStringLiteral(" _scheduleList.length = ") +
        QString::number(m_place ? m_place->schedules().scheduleList().size() : 0) +
        QStringLiteral(" scheduleCronList.length = ") + QString::number(m_jobs.size()));
}

// The ids are copied first because each stopJob removes its entry from m_jobs.
void ScheduleJobs::stopAllJobs() {
    const QStringList ids = m_jobs.keys();
    for (const QString &id : ids)
        stopJob(id);
}

// False when there is no place service, the id is gone from the store, or its enable flag is off
// or unset.
bool ScheduleJobs::stillWanted(const QString &scheduleId) const {
    if (!m_place)
        return false;
    const std::optional<ScheduleModel> current = m_place->schedules().scheduleById(scheduleId);
    return current && current->enable.value_or(false);
}

void ScheduleJobs::doExecCronJob(const ScheduleModel &schedule, const CronScheduler::Done &done) {
    const QString id = schedule.id.value_or(QString());
    log(QStringLiteral("] _doExecCronJob 开始执行: ") + schedule.toString());
    // The switch is read now, from the stored list: the copy the job started with may be old.
    if (!stillWanted(id) || m_runs.contains(id)) {
        log(QStringLiteral("] - 不执行..."));
        emit runEnded(id);
        done();
        return;
    }
    // The Run sits behind a shared_ptr so endRun can keep it, and its timer, alive past its
    // removal from m_runs.
    auto run = std::make_shared<Run>();
    run->schedule = schedule;
    run->done = done;
    run->scanWait.setSingleShot(true);
    // The timer looks the run up by id rather than holding it, so a tick after the run ended finds
    // nothing and does nothing.
    connect(&run->scanWait, &QTimer::timeout, this, [this, id] { proceedWhenNoScan(id); });
    m_runs.insert(id, run);
    proceedWhenNoScan(id);
}

// Polls the scan state every m_scanWaitMs (10 s by default) until no scan runs, then sends; an
// ended run stops the polling because its entry is gone.
void ScheduleJobs::proceedWhenNoScan(const QString &scheduleId) {
    const std::shared_ptr<Run> run = m_runs.value(scheduleId);
    if (!run)
        return;
    if (m_isScanning && m_isScanning()) {
        const QString line = QStringLiteral("[PlaceService] - 正在扫描IP中, 等待10秒后重新检查是否扫描中");
        Logger::log(line);
        qInfo().noquote() << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) << line;
        run->scanWait.start(m_scanWaitMs);
        return;
    }
    sendCommands(scheduleId);
}

void ScheduleJobs::sendCommands(const QString &scheduleId) {
    // Only reached from proceedWhenNoScan after the run was found, so run is never null here.
    const std::shared_ptr<Run> run = m_runs.value(scheduleId);
    const ScheduleModel &schedule = run->schedule;
    const QString placeId = schedule.placeId.value_or(QString());
    const QString action = schedule.action.value_or(QString());
    // An unset count reads as 0.
    const int count = schedule.count.value_or(0);
    QList<MachineLogModel> machines;
    try {
        // The schedule's own farm, whichever farm the operator looks at now.
        machines = m_machineDao->getRandomMachineLogList(placeId, action, count);
    } catch (const std::exception &error) {
        log(QStringLiteral("] - 查询要执行的机器失败: ") + QString::fromUtf8(error.what()));
        endRun(scheduleId);
        return;
    }
    // No machines and a query failure both end the run at once, with done called and runEnded
    // emitted.
    if (machines.isEmpty()) {
        log(QStringLiteral("] - 没有找到要执行的机器, 结束.."));
        Logger::log(QStringLiteral("矿场:") + placeId + QStringLiteral(" 执行的操作:") + actionWord(action) +
                    QStringLiteral(" 操作，目标机器数:") + QString::number(count) + QStringLiteral("  实际查询数:") +
                    QString::number(machines.size()));
        endRun(scheduleId);
        return;
    }
    log(QStringLiteral("] - 继续执行.."));
    QList<ScanIpModel> items;
    for (const MachineLogModel &machine : std::as_const(machines)) {
        ScanIpModel item;
        item.placeId = machine.placeId;
        item.ip = machine.ip;
        item.port = kApiPort;
        item.cpu = machine.cpu;
        items << item;
    }
    const ScanSettings settings = m_place->scan().scanSettings();
    // The machines are cut into settings.threadCount shards, which the batch service runs in
    // parallel.
    const QList<QList<ScanIpModel>> shards = MachineOperation::split(items, settings.threadCount);
    log(QStringLiteral("] - 睡眠与唤醒需要拆分为 %1 个分片").arg(shards.size()));
    Logger::log(QStringLiteral("矿场:") + placeId + QStringLiteral(" 执行的操作:") + actionWord(action) +
                QStringLiteral(" 操作，机器数:") + QString::number(items.size()));
    // No sheet and no summary: nobody may be at the screen. Results reach the log only.
    run->batch = m_batches->start(BatchService::Kind::Common, shards, commandsOf(action), settings);
    // Otherwise the run stays open until batchFinished for this batch reaches onBatchFinished.
    if (!run->batch || !run->batch->isRunning()) // refused, or its workers could not start
        endRun(scheduleId);
}

void ScheduleJobs::onBatchFinished(MachineOperation *batch) {
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        if (it.value()->batch == batch) {
            const QString id = it.key(); // endRun removes the entry the key lives in
            endRun(id);
            return;
        }
    }
}

// Taking the entry out first makes a second endRun for the same id, e.g. from done or a late
// signal, a no-op.
void ScheduleJobs::endRun(const QString &scheduleId) {
    const std::shared_ptr<Run> run = m_runs.take(scheduleId);
    if (!run)
        return;
    run->scanWait.stop();
    // Released from the event loop: the run may end inside its own timer's signal.
    QMetaObject::invokeMethod(
        this, [run] {}, Qt::QueuedConnection);
    // runEnded goes out before done, so listeners see the run ended before the scheduler learns of
    // it.
    emit runEnded(scheduleId);
    run->done();
}

void ScheduleJobs::abortRun(const QString &scheduleId) {
    const std::shared_ptr<Run> run = m_runs.value(scheduleId);
    if (!run)
        return;
    log(QStringLiteral("] - 调度已删除或停用, 结束本次执行: ") + scheduleId);
    // Kept before endRun removes the Run; the QPointer reads null if the batch is already gone.
    const QPointer<MachineOperation> batch = run->batch;
    endRun(scheduleId);
    // By now the run is out of m_runs, so a batchFinished for this batch matches no run and
    // nothing ends twice.
    if (batch)
        batch->cancel(); // the machines not reached yet get nothing
}

void ScheduleJobs::onScheduleListChanged() {
    // Keys copied: abortRun removes entries while the loop runs.
    const QStringList ids = m_runs.keys();
    for (const QString &id : ids)
        if (!stillWanted(id))
            abortRun(id);
}
