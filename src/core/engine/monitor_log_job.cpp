/*
 * Runs a timed monitoring session. start checks the start day's folder, turns the frequency into
 * cron text and starts a CronScheduler. Each trigger runs one round as a MachineOperation over the
 * selected machines, tallying its results into a MonitorRoundOutcome and calling the scheduler's
 * done when the operation finishes. finish, reached from stop or after the last cycle, tears down
 * the scheduler and any running round.
 */
#include "monitor_log_job.h"

#include "app/logger.h"
#include "app/translation_library.h"
#include "engine/machine_operation.h"
#include "engine/monitor_log_file.h"

MonitorLogJob::MonitorLogJob(QObject *parent) : QObject(parent) {}

MonitorLogJob::~MonitorLogJob() = default;

QString MonitorLogJob::cronExpressionFor(int seconds, const QDateTime &now) {
    if (seconds < 60)
        return QStringLiteral("*/%1 * * * * *").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 */%2 * * * *").arg(now.time().second()).arg(seconds / 60);
    return QStringLiteral("%1 */%2 * * *").arg(now.time().minute()).arg(seconds / 3600);
}

std::optional<QString> MonitorLogJob::start(const MonitorLogModel &model) {
    if (isMonitoring())
        return QStringLiteral("已日志监控中");
    // Values already set in m_roundStart are kept; only empty ones get the defaults.
    if (m_roundStart.root.isEmpty())
        m_roundStart.root = MonitorLogFile::rootFolder();
    if (m_roundStart.namePrefix.isEmpty())
        m_roundStart.namePrefix = TranslationLibrary::instance()->translate(QStringLiteral("机器日志"));
    // A folder that cannot be written would fail every round: say so now instead.
    const QString day = MonitorLogFile::dayFolder(m_roundStart.root, model.startDate.date());
    if (const std::optional<QString> error = MonitorLogFile::checkWritable(day)) {
        Logger::log(QStringLiteral("监控日志文件夹无法写入: ") + *error);
        return *error;
    }
    Logger::log(QStringLiteral("开始计时器"));
    Logger::log(QStringLiteral("执行次数: %1次").arg(model.monitoringCycle));
    Logger::log(QStringLiteral("执行频率: %1秒").arg(model.executionFrequency));
    const QString text = cronExpressionFor(model.executionFrequency, model.startDate);
    QString error;
    const std::optional<CronExpression> expression = CronExpression::parse(text, &error);
    if (!expression) {
        Logger::log(QStringLiteral("监控日志计时器无法创建: ") + text + QStringLiteral(" ") + error);
        // The parser's error text goes back to the caller, and nothing is started.
        return error;
    }
    m_model = model;
    m_monitorCount = 1;
    m_lastRound = {};
    m_scheduler =
        std::make_unique<CronScheduler>(*expression, [this](const CronScheduler::Done &done) { runJob(done); });
    m_scheduler->start();
    emit monitoringChanged(true);
    return std::nullopt;
}

void MonitorLogJob::runJob(const CronScheduler::Done &done) {
    if (!m_model) {
        done();
        return;
    }
    // With 3 cycles, counts 1, 2 and 3 run rounds at 33.3, 66.7 and 100 percent, and the fourth
    // trigger ends the session. A cycle count of 0 ends at the first trigger, before the division
    // below.
    if (m_monitorCount > m_model->monitoringCycle) {
        Logger::log(QStringLiteral("停止计时器"));
        done();
        finish();
        return;
    }
    Logger::log(QStringLiteral("触发计时器"));
    setProgress(double(m_monitorCount) / double(m_model->monitoringCycle) * 100.0);
    createMonitorLog([this, done] {
        ++m_monitorCount;
        done();
    });
}

void MonitorLogJob::createMonitorLog(const CronScheduler::Done &done) {
    if (!m_model) {
        Logger::log(QStringLiteral("monitorLogModel 为 null，无法创建监控日志"));
        done();
        return;
    }
    Logger::log(QStringLiteral("创建监控日志：主线数据已经生成完毕"));
    auto round = std::make_unique<MachineOperation>();
    MachineOperation *operation = round.get();
    auto outcome = std::make_shared<MonitorRoundOutcome>();
    // Results of every tag are tallied. A result with more than one value counts as written and
    // also as silent.
    connect(operation, &MachineOperation::resultsArrived, this, [outcome](int, const QList<MachineResult> &results) {
        for (const MachineResult &result : results) {
            if (result.isFailure()) {
                outcome->notWritten << result.key + QStringLiteral(": ") + result.reason.key;
                continue;
            }
            ++outcome->written;
            if (result.values.size() > 1)
                ++outcome->silent;
        }
    });
    connect(operation, &MachineOperation::specificArrived, this,
            [outcome](const QVariant &payload) { outcome->error = payload.toString(); });
    connect(operation, &MachineOperation::finished, this,
            [this, operation, outcome, done](const MachineOperationOutcome &) {
                // Turns away a round that is no longer the current one.
                if (m_round.get() != operation)
                    return;
                Logger::log(QStringLiteral("创建监控日志：主线程已经执行完毕"));
                // Released from the event loop: this runs inside the operation's own signal.
                m_round.release()->deleteLater();
                m_lastRound = *outcome;
                emit roundFinished(*outcome);
                done();
            });
    // Stored before start: a start that fails emits finished at once, and the check above must
    // already see this round.
    m_round = std::move(round);
    const QList<QList<ScanIpModel>> shards =
        MachineOperation::split(m_model->selectedMachineIPs, qMax(1, m_roundStart.workers));
    MonitorRoundStart start = m_roundStart;
    // The window is shared among the shards: 20 over 3 shards gives 6 each, never less than 1.
    start.window = qMax(1, m_roundStart.window / qMax(1, int(shards.size())));
    operation->start(shards, [start](const QList<ScanIpModel> &shard, const WorkerContext &context) {
        MonitorRound::run(shard, start, context);
    });
}

void MonitorLogJob::stop() {
    if (!isMonitoring())
        return;
    Logger::log(QStringLiteral("停止计时器"));
    finish();
}

void MonitorLogJob::finish() {
    if (m_scheduler)
        m_scheduler->close();
    // The scheduler may be the caller (its job ended the monitoring); it goes from the event loop.
    if (CronScheduler *scheduler = m_scheduler.release())
        scheduler->deleteLater();
    if (m_round) {
        MachineOperation *round = m_round.release();
        // Disconnected first, so the finished that cancel emits neither records the round nor
        // calls done.
        round->disconnect(this);
        round->cancel();
        round->deleteLater();
    }
    // Without a model, a trigger that still arrives returns at once.
    m_model.reset();
    m_monitorCount = 1;
    setProgress(0);
    emit monitoringChanged(false);
}

void MonitorLogJob::setProgress(double percent) {
    m_progress = percent;
    emit progressChanged(percent);
}
