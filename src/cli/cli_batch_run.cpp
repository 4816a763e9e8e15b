/*
 * Runs one batch command from start to finish for rigwell-cli. onSelection resolves the machine
 * selection, builds a PcHomeController over the console UI port and lets the command's starter
 * press the button. It then waits in the event loop until the runner's batchFinished quits it, and
 * turns the outcome into an exit status. BatchReport stores every resultsArrived batch by IP,
 * printing lines as they arrive in text mode; finish() marks selected machines with no result as
 * skipped and prints the JSON array.
 */
#include "cli_batch_run.h"

#include "cli_output.h"
#include "cli_selection.h"
#include "console_ui_port.h"
#include "controller/batch_command_runner.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "miner/command_vocabulary.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace CliBatchRun {
namespace {

// What each machine answered, printed as the results arrive or, with --json, as one array at the end. A failed
// machine's line says why (no reply, the miner's refusal in its own words, ...); a skipped one why it was not sent
// to. `showReplies`: the free command shows every reply, a refused one too.
class BatchReport {
public:
    BatchReport(bool json, bool showReplies) : m_json(json), m_showReplies(showReplies) {}

    void add(const QList<MachineResult> &results) {
        for (const MachineResult &result : results) {
            Entry entry;
            // A skipped result counts as skipped even if it also looks like a failure.
            entry.status = result.skipped ? Status::Skipped : result.isFailure() ? Status::Failed : Status::Ok;
            // "未响应" and "失败" are the worker's own words: shown in the active language.
            entry.reply = CommandVocabulary::isFailureResult(result.value()) ? QString() : result.value();
            if (entry.status != Status::Ok)
                entry.reason = ConsoleUiPort::render(result.reason.isEmpty() ? UiText(result.value()) : result.reason);
            m_entries.insert(result.key, entry); // a later reply replaces an earlier one
            if (!m_json)
                print(result.key, entry);
        }
    }

    // A selected machine without any result got none of the commands: skipped.
    void finish(const QList<MachineLogModel> &selected) {
        QJsonArray array;
        for (const MachineLogModel &machine : selected) {
            const QString ip = machine.ip.value_or(QString());
            auto found = m_entries.constFind(ip);
            if (found == m_entries.cend()) {
                // Machines with no result are inserted as Skipped, so they also appear in the JSON
                // output and are counted by anyFailed().
                found = m_entries.insert(ip, {Status::Skipped, QString(), QString()});
                if (!m_json)
                    print(ip, *found);
            }
            if (!m_json)
                continue;
            // JSON escapes control characters inside its strings itself.
            QJsonObject entry{{"ip", ip},
                              {"ok", found->status == Status::Ok},
                              {"skipped", found->status == Status::Skipped},
                              {"status", statusWord(found->status)}};
            // An empty reply or reason is written as JSON null rather than an empty string.
            entry.insert("reply", found->reply.isEmpty() ? QJsonValue() : QJsonValue(found->reply));
            entry.insert("reason", found->reason.isEmpty() ? QJsonValue() : QJsonValue(found->reason));
            array.append(entry);
        }
        if (m_json) {
            // toJson ends with a newline; trimmed() removes it, so printf's newline is the only
            // one.
            std::printf("%s\n", QJsonDocument(array).toJson(QJsonDocument::Indented).trimmed().constData());
            std::fflush(stdout);
        }
    }

    bool anyFailed() const {
        // Skipped machines never count as failures, which is what lets a partly skipped batch exit
        // 0.
        return std::any_of(m_entries.cbegin(), m_entries.cend(),
                           [](const Entry &entry) { return entry.status == Status::Failed; });
    }

private:
    enum class Status { Ok, Failed, Skipped };
    struct Entry {
        // A default-built entry counts as failed.
        Status status = Status::Failed;
        QString reply;
        QString reason;
    };

    static QString statusWord(Status status) {
        switch (status) {
        case Status::Ok:
            return QStringLiteral("ok");
        case Status::Failed:
            return QStringLiteral("failed");
        case Status::Skipped:
            return QStringLiteral("skipped");
        }
        return {};
    }

    void print(const QString &ip, const Entry &entry) const {
        // An ok line shows the reply; failed and skipped lines show the reason.
        QString detail = entry.status == Status::Ok ? entry.reply : entry.reason;
        if (m_showReplies && entry.status == Status::Failed && !entry.reply.isEmpty())
            detail += QStringLiteral(" | ") + entry.reply;
        // Escaping also keeps a reply of several lines on the machine's one line.
        CliOutput::lineNow((ip.leftJustified(15) + QLatin1Char(' ') + statusWord(entry.status).leftJustified(7) +
                            QLatin1Char(' ') + detail)
                               .trimmed());
    }

    bool m_json;
    bool m_showReplies;
    QHash<QString, Entry> m_entries;
};

} // namespace

QList<QCommandLineOption> options(const QList<QCommandLineOption> &own) {
    // The option order is selection first, then --yes and --json, then the command's own.
    return CliSelection::options() +
           QList<QCommandLineOption>{cliFlag(QStringLiteral("yes")), cliFlag(QStringLiteral("json"))} + own;
}

std::optional<int> refuseBadOptions(const QString &command, const CliArguments &args) {
    if (const std::optional<QString> problem = args.firstProblem())
        return CliOutput::usageError(command, *problem);
    return std::nullopt;
}

int onSelection(const CliContext &context, const QString &command, const Starter &start, bool summarize) {
    ConsoleUiPort &ui = context.ui;
    QString error;
    // A malformed selection is a usage error; a valid selection that matches no machine fails
    // below with machines()' own message.
    const std::optional<CliSelection> selection = CliSelection::fromArguments(context.args, &error);
    if (!selection)
        return CliOutput::usageError(command, error);
    const QList<MachineLogModel> machines = selection->machines(&error);
    if (machines.isEmpty())
        return CliOutput::failText(error);

    const bool json = context.args.has(QStringLiteral("json"));
    ui.setConfirmations(context.args.has(QStringLiteral("yes")) ? ConsoleUiPort::Confirmations::AnswerYes
                                                                : ConsoleUiPort::Confirmations::Ask);
    // Held messages are printed only after the report, so they do not interleave with the
    // per-machine lines.
    ui.holdMessages();
    PcHomeController controller(HomeServices::registered(&ui));
    controller.table().select(machines);
    BatchCommandRunner &runner = controller.operations().batches();
    BatchReport report(json, summarize);
    std::optional<MachineOperationOutcome> outcome;
    // Both signals are connected before start() runs, so results emitted during start() are not
    // lost.
    QObject::connect(&runner, &BatchCommandRunner::resultsArrived, &controller,
                     [&](MachineOperation *, const QList<MachineResult> &results) { report.add(results); });
    QObject::connect(&runner, &BatchCommandRunner::batchFinished, &controller,
                     [&](MachineOperation *, const MachineOperationOutcome &ended) {
                         outcome = ended;
                         // quit() ends the exec() below; outcome is set first, so the code after
                         // exec() can read it.
                         QCoreApplication::quit();
                     });

    start(controller);
    // With no outcome and nothing running, the starter was declined or refused, so no event loop
    // is entered.
    if (!outcome && runner.runningCount() == 0) {
        // Declined, or refused with an alert: nothing was sent.
        ui.releaseMessages(stderr);
        std::fprintf(stderr, "Nothing sent.\n");
        return 1;
    }
    // exec() runs only when the batch is still going; a quit() that came before exec() would have
    // no loop to end.
    if (!outcome)
        QCoreApplication::exec();
    if (summarize)
        runner.showSnackMessage(*outcome);
    report.finish(machines);
    // With --json, messages go to stderr so that stdout holds only the array.
    ui.releaseMessages(json ? stderr : stdout);
    // Any alert raised during the run also gives exit 1, even when every machine succeeded.
    return report.anyFailed() || outcome->cancelled || ui.alertCount() > 0 ? 1 : 0;
}

} // namespace CliBatchRun
