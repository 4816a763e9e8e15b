/*
 * Implements the `monitor` command. `start` validates options and selection, refuses while another
 * recorded job is alive, starts the monitoring job, and then runs the Qt event loop: each finished
 * round updates and rewrites the status file, and the loop quits once the cycle count is reached
 * or a stop signal arrives. `stop` and `status` work only through that status file, so they can
 * run from another shell; `stop` sends SIGTERM to the recorded process and polls the file until it
 * no longer shows a live running job.
 */
#include "cli_monitor_command.h"

#include "app/translation_library.h"
#include "cli_monitor_status.h"
#include "cli_output.h"
#include "cli_selection.h"
#include "cli_stop_signals.h"
#include "console_ui_port.h"
#include "controller/batch_items.h"
#include "controller/home_operations.h"
#include "controller/monitor_log_controller.h"
#include "controller/pc_home_controller.h"
#include "engine/monitor_log_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>

namespace {

// Flushed at once so each round's line shows up immediately even when stdout is a pipe.
void out(const QString &line) {
    CliOutput::lineNow(line);
}

int usageError(const QString &message) {
    return CliOutput::usageError(QStringLiteral("monitor"), message);
}

int failure(const QString &message) {
    return CliOutput::failure(QStringLiteral("monitor"), message);
}

// A file still saying "running" after its process died counts as not running, so a crashed job
// never blocks a new start.
bool running(const std::optional<CliMonitorStatus> &status) {
    return status && status->state == QLatin1String("running") && status->processAlive();
}

int start(ConsoleUiPort &ui, const CliArguments &args) {
    // Checks run cheapest first: usage, option values, selection, machine lookup, then the running
    // job, and only then does work start.
    if (const std::optional<QString> problem = args.firstProblem(QStringLiteral("unexpected argument ")))
        return usageError(*problem);
    if (args.words().size() > 1)
        return usageError(QStringLiteral("unexpected argument ") + args.word(1));
    const std::optional<QString> frequency = args.value(QStringLiteral("frequency"));
    const std::optional<QString> cycle = args.value(QStringLiteral("cycle"));
    if (!frequency)
        return usageError(QStringLiteral("give the seconds between writes with --frequency"));
    // The validators return translation keys, translated here for the message.
    if (const std::optional<QString> invalid = MonitorLogController::frequencyError(*frequency))
        return usageError(QStringLiteral("--frequency: ") + Translate::text(*invalid));
    if (cycle)
        if (const std::optional<QString> invalid = MonitorLogController::cycleError(*cycle))
            return usageError(QStringLiteral("--cycle: ") + Translate::text(*invalid));
    QString error;
    const std::optional<CliSelection> selection = CliSelection::fromArguments(args, &error);
    if (!selection)
        return usageError(error);
    // An empty list means nothing matched; machines() fills `error` with the reason.
    const QList<MachineLogModel> machines = selection->machines(&error);
    if (machines.isEmpty())
        return failure(error);
    // Only one job is allowed, because there is one status file.
    if (running(CliMonitorStatus::read()))
        return failure(Translate::text(QStringLiteral("已日志监控中")));

    PcHomeController controller(HomeServices::registered(&ui));
    MonitorLogController &monitor = controller.operations().monitorLogs();
    MonitorLogJob &job = monitor.job();
    CliMonitorStatus status;
    status.pid = QCoreApplication::applicationPid();
    status.state = QStringLiteral("running");
    status.startDate = QDateTime::currentDateTime();
    // The text was already checked by cycleError, so toInt sees a number; without --cycle the job
    // runs 50 rounds.
    status.monitoringCycle = cycle ? cycle->trimmed().toInt() : 50;
    status.executionFrequency = frequency->trimmed().toInt();
    status.machines = int(machines.size());
    // A non-empty result is the folder path that could not be written; the job has not started.
    if (const std::optional<QString> refused = monitor.startMonitorLogCron(
            BatchItems::fromRows(machines), status.monitoringCycle, status.executionFrequency))
        return failure(Translate::text(QStringLiteral("监控日志文件夹无法写入"), {{QStringLiteral("path"), *refused}}));
    // The status records the folder that the job's round start reports as its root.
    status.folder = job.roundStart().root;
    // If the job cannot be recorded, it is stopped at once, since `status` and `stop` could not
    // find an unrecorded job.
    if (!status.write(&error)) {
        monitor.stopMonitorLog();
        return failure(error);
    }
    out(QStringLiteral("Monitoring %1 machines every %2 s, %3 times; files in %4/yyyy-MM-dd")
            .arg(status.machines)
            .arg(status.executionFrequency)
            .arg(status.monitoringCycle)
            .arg(status.folder));

    bool writeFailed = false;
    // Shared by the last round and the signal handler: stop the job, record the final state, then
    // make exec() return. A failed final write is ignored, because the process is ending anyway.
    const auto finish = [&](const QString &state) {
        monitor.stopMonitorLog();
        status.state = state;
        QString ignored;
        status.write(&ignored);
        QCoreApplication::quit();
    };
    // The connection uses the controller as its context, so it is dropped when the controller is
    // destroyed at the end of start.
    QObject::connect(&job, &MonitorLogJob::roundFinished, &controller, [&](const MonitorRoundOutcome &outcome) {
        // Called before the job counts the round: monitorCount() is its number.
        status.writesDone = job.monitorCount();
        status.lastWritten = outcome.written;
        status.lastSilent = outcome.silent;
        status.lastError = outcome.error;
        QString line = QStringLiteral("round %1/%2: %3 written, %4 silent")
                           .arg(status.writesDone)
                           .arg(status.monitoringCycle)
                           .arg(outcome.written)
                           .arg(outcome.silent);
        if (!outcome.notWritten.isEmpty()) {
            // The others were written; the job goes on, and the exit status tells a file was missed.
            writeFailed = true;
            // At most ten names are listed; for example, 13 missed files show ten names and "and 3
            // more".
            line += QStringLiteral("; %1 not written: ").arg(outcome.notWritten.size()) +
                    outcome.notWritten.mid(0, 10).join(QStringLiteral("; "));
            if (outcome.notWritten.size() > 10)
                line += QStringLiteral("; and %1 more (see the log)").arg(outcome.notWritten.size() - 10);
        }
        if (!outcome.error.isEmpty()) {
            writeFailed = true;
            line += QStringLiteral("; stopped by a write error: ") + outcome.error;
        }
        out(line);
        // The file is rewritten after every round that is not the last, so `monitor status` sees
        // progress as it happens.
        if (status.writesDone >= status.monitoringCycle) {
            finish(QStringLiteral("finished"));
            return;
        }
        QString ignored;
        status.write(&ignored);
    });
    // Turns SIGINT and SIGTERM into a Qt signal handled on the event loop, so finish runs in
    // normal code rather than in a signal handler.
    CliStopSignals stopSignals;
    QObject::connect(&stopSignals, &CliStopSignals::stopRequested, &controller, [&](int number) {
        out(QStringLiteral("Stopped by signal %1 after %2 writes").arg(number).arg(status.writesDone));
        finish(QStringLiteral("stopped"));
    });
    // Blocks until finish calls quit().
    QCoreApplication::exec();
    // A job that ran all its rounds still exits 1 if any round missed a file.
    return writeFailed ? 1 : 0;
}

// The stop signal is sent only when the recorded process passes the running check, so it never
// reaches a process that reused the id.
int stop() {
    const std::optional<CliMonitorStatus> status = CliMonitorStatus::read();
    if (!running(status))
        return failure(QStringLiteral("no monitoring job is running"));
    ::kill(pid_t(status->pid), SIGTERM);
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms for up to 15 s until the file shows "stopped" or the process is gone.
    while (clock.elapsed() < 15000) {
        const std::optional<CliMonitorStatus> now = CliMonitorStatus::read();
        if (!running(now)) {
            // If the file has vanished meanwhile, the count is reported as 0.
            out(QStringLiteral("Monitoring stopped after %1 writes").arg(now ? now->writesDone : 0));
            return 0;
        }
        QThread::msleep(100);
    }
    return failure(QStringLiteral("the job of process %1 did not stop").arg(status->pid));
}

// Only reads the file; it changes nothing and sends no signal.
int status() {
    const std::optional<CliMonitorStatus> status = CliMonitorStatus::read();
    if (!status) {
        out(QStringLiteral("No monitoring job has run"));
        return 1;
    }
    const bool alive = running(status);
    QString state = status->state;
    // The recorded state is kept on disk; only what is printed says the process is gone.
    if (state == QLatin1String("running") && !alive)
        state = QStringLiteral("ended without finishing (process gone)");
    out(QStringLiteral("state: ") + state);
    out(QStringLiteral("process: %1").arg(status->pid));
    out(QStringLiteral("started: ") + status->startDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    out(QStringLiteral("writes: %1/%2, every %3 s")
            .arg(status->writesDone)
            .arg(status->monitoringCycle)
            .arg(status->executionFrequency));
    out(QStringLiteral("machines: %1").arg(status->machines));
    out(QStringLiteral("last round: %1 written, %2 silent").arg(status->lastWritten).arg(status->lastSilent) +
        (status->lastError.isEmpty() ? QString() : QStringLiteral("; write error: ") + status->lastError));
    out(QStringLiteral("folder: ") + status->folder);
    // The exit status tells scripts whether a job is alive, whatever state the file records.
    return alive ? 0 : 1;
}

} // namespace

// The selection options are offered to every action; stop and status refuse them through the check
// in run.
QList<QCommandLineOption> MonitorCommand::options() const {
    return CliSelection::options() +
           QList<QCommandLineOption>{cliValue(QStringLiteral("frequency"), QStringLiteral("S")),
                                     cliValue(QStringLiteral("cycle"), QStringLiteral("N"))};
}

int MonitorCommand::run(const CliContext &context) {
    const QString action = context.args.word(0);
    if (action == QLatin1String("start"))
        return start(context.ui, context.args);
    // stop and status take nothing else.
    const bool alone = context.args.typed().size() == 1;
    if (alone && action == QLatin1String("stop"))
        return stop();
    if (alone && action == QLatin1String("status"))
        return status();
    return usageError(QStringLiteral("say start, stop or status"));
}

QString MonitorCommand::usage() const {
    return QStringLiteral(
        "  monitor start --frequency S [--cycle N]\n"
        "                               append each machine's status reply to its file of the day under\n"
        "                               Documents/machine_logs every S seconds (1-3600), N times (50-5000,\n"
        "                               default 50); runs in the foreground until done or SIGINT/SIGTERM\n"
        "  monitor stop                 stop the job a monitor start runs (no selection option)\n"
        "  monitor status               print the job's state, writes and last round (no selection option);\n"
        "                               exit status 0 while a job runs\n");
}
