#include "cli_batch_commands.h"

#include "app/control_text.h"
#include "app/translation_library.h"
#include "cli_export_command.h"
#include "cli_monitor_command.h"
#include "cli_selection.h"
#include "console_ui_port.h"
#include "controller/batch_command_runner.h"
#include "controller/change_pool_controller.h"
#include "controller/pc_home_controller.h"
#include "controller/send_command_controller.h"
#include "controller/switch_mode_controller.h"
#include "controller/upgrade_controller.h"
#include "miner/command_vocabulary.h"
#include "service/place_service.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cstdio>
#include <functional>

namespace CliBatchCommands {
namespace {

// Text that may hold what miners or the operator typed reaches the terminal with its control characters escaped.
void out(const QString &line) {
    std::printf("%s\n", qPrintable(ControlText::escaped(line)));
    std::fflush(stdout); // a line per machine as it arrives, also through a pipe
}

int usageError(const QString &command, const QString &message) {
    std::fprintf(stderr, "rigwell-cli %s: %s\n(see: rigwell-cli --help)\n", qPrintable(command),
                 qPrintable(ControlText::escaped(message)));
    return 2;
}

// The arguments of a batch command: its words, the options with a value and the flags. Every batch command takes
// the selection options, --yes and --json; `values` and `flags` are the command's own.
struct Args {
    QStringList words;
    QHash<QString, QString> values;
    QSet<QString> flags;

    std::optional<QString> value(const QString &name) const {
        return values.contains(name) ? std::optional<QString>(values.value(name)) : std::nullopt;
    }
    bool has(const QString &flag) const { return flags.contains(flag); }

    static std::optional<Args> parse(const QStringList &args, QStringList values, QStringList flags, QString *error) {
        values << QStringLiteral("--ip") << QStringLiteral("--search");
        flags << QStringLiteral("--all") << QStringLiteral("--yes") << QStringLiteral("--json");
        Args parsed;
        bool wordsOnly = false; // after "--" a word may start with "-"
        for (qsizetype at = 0; at < args.size(); ++at) {
            const QString &arg = args[at];
            if (wordsOnly || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
                parsed.words << arg;
            } else if (arg == QLatin1String("--")) {
                wordsOnly = true;
            } else if (values.contains(arg)) {
                if (at + 1 >= args.size()) {
                    *error = arg + QStringLiteral(" needs a value");
                    return std::nullopt;
                }
                if (parsed.values.contains(arg)) {
                    *error = arg + QStringLiteral(" is given twice");
                    return std::nullopt;
                }
                parsed.values.insert(arg, args[++at]);
            } else if (flags.contains(arg)) {
                parsed.flags.insert(arg);
            } else {
                *error = QStringLiteral("unknown option ") + arg;
                return std::nullopt;
            }
        }
        return parsed;
    }
};

// What each machine answered, printed as the results arrive or, with --json, as one array at the end. A failed
// machine's line says why (no reply, the miner's refusal in its own words, ...); a skipped one why it was not sent
// to. `showReplies`: the free command shows every reply, a refused one too.
class BatchReport {
public:
    BatchReport(bool json, bool showReplies) : m_json(json), m_showReplies(showReplies) {}

    void add(const QList<MachineResult> &results) {
        for (const MachineResult &result : results) {
            Entry entry;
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
            entry.insert("reply", found->reply.isEmpty() ? QJsonValue() : QJsonValue(found->reply));
            entry.insert("reason", found->reason.isEmpty() ? QJsonValue() : QJsonValue(found->reason));
            array.append(entry);
        }
        if (m_json) {
            std::printf("%s\n", QJsonDocument(array).toJson(QJsonDocument::Indented).trimmed().constData());
            std::fflush(stdout);
        }
    }

    bool anyFailed() const {
        return std::any_of(m_entries.cbegin(), m_entries.cend(),
                           [](const Entry &entry) { return entry.status == Status::Failed; });
    }

private:
    enum class Status { Ok, Failed, Skipped };
    struct Entry {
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
        QString detail = entry.status == Status::Ok ? entry.reply : entry.reason;
        if (m_showReplies && entry.status == Status::Failed && !entry.reply.isEmpty())
            detail += QStringLiteral(" | ") + entry.reply;
        // Escaping also keeps a reply of several lines on the machine's one line.
        out((ip.leftJustified(15) + QLatin1Char(' ') + statusWord(entry.status).leftJustified(7) + QLatin1Char(' ') +
             detail)
                .trimmed());
    }

    bool m_json;
    bool m_showReplies;
    QHash<QString, Entry> m_entries;
};

using Starter = std::function<void(PcHomeController &)>;

// Selects the machines, starts the batch with `start` as the window's button would, waits for it in the event
// loop and reports. `summarize`: the batch has no summary of its own (the free command), so one is added.
int runOnSelection(ConsoleUiPort &ui, const QString &command, const Args &args, const Starter &start,
                   bool summarize = false) {
    QString error;
    const std::optional<CliSelection> selection = CliSelection::fromOptions(
        args.value(QStringLiteral("--ip")), args.value(QStringLiteral("--search")), args.has("--all"), &error);
    if (!selection)
        return usageError(command, error);
    const QList<MachineLogModel> machines = selection->machines(&error);
    if (machines.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(ControlText::escaped(error)));
        return 1;
    }

    const bool json = args.has(QStringLiteral("--json"));
    ui.setConfirmations(args.has(QStringLiteral("--yes")) ? ConsoleUiPort::Confirmations::AnswerYes
                                                          : ConsoleUiPort::Confirmations::Ask);
    ui.holdMessages();
    PcHomeController controller(HomeServices::registered(&ui));
    controller.table().select(machines);
    BatchCommandRunner &runner = controller.batches();
    BatchReport report(json, summarize);
    std::optional<MachineOperationOutcome> outcome;
    QObject::connect(&runner, &BatchCommandRunner::resultsArrived, &controller,
                     [&](MachineOperation *, const QList<MachineResult> &results) { report.add(results); });
    QObject::connect(&runner, &BatchCommandRunner::batchFinished, &controller,
                     [&](MachineOperation *, const MachineOperationOutcome &ended) {
                         outcome = ended;
                         QCoreApplication::quit();
                     });

    start(controller);
    if (!outcome && runner.runningCount() == 0) {
        // Declined, or refused with an alert: nothing was sent.
        ui.releaseMessages(stderr);
        std::fprintf(stderr, "Nothing sent.\n");
        return 1;
    }
    if (!outcome)
        QCoreApplication::exec();
    if (summarize)
        runner.showSnackMessage(*outcome);
    report.finish(machines);
    ui.releaseMessages(json ? stderr : stdout);
    return report.anyFailed() || outcome->cancelled || ui.alertCount() > 0 ? 1 : 0;
}

// The simple action buttons, by the command's name.
const QHash<QString, QString> &buttonCodes() {
    static const QHash<QString, QString> codes{
        {"reboot", "3"}, {"dhcp", "8"}, {"static", "10"}, {"sleep", "11"}, {"wake", "13"}};
    return codes;
}

int button(ConsoleUiPort &ui, const QString &command, const QStringList &rawArgs) {
    QString error;
    const std::optional<Args> args = Args::parse(rawArgs, {}, {}, &error);
    if (!args)
        return usageError(command, error);
    QString code = buttonCodes().value(command);
    if (command == QLatin1String("led")) {
        const QString state = args->words.value(0);
        if (state != QLatin1String("on") && state != QLatin1String("off"))
            return usageError(command, QStringLiteral("say on or off"));
        code = state == QLatin1String("on") ? QStringLiteral("1") : QStringLiteral("2");
    }
    if (args->words.size() > (command == QLatin1String("led") ? 1 : 0))
        return usageError(command, QStringLiteral("unexpected argument ") + args->words.last());
    return runOnSelection(ui, command, *args, [code](PcHomeController &c) { c.onSegmentPressed(code); });
}

int freeCommand(ConsoleUiPort &ui, const QStringList &rawArgs) {
    const QString command = QStringLiteral("cmd");
    QString error;
    const std::optional<Args> args = Args::parse(rawArgs, {}, {}, &error);
    if (!args)
        return usageError(command, error);
    if (args->words.size() > 1)
        return usageError(command, QStringLiteral("give the miner command as one argument, in quotes"));
    const QString text = args->words.value(0);
    if (const std::optional<QString> invalid = SendCommandController::commandError(text))
        return usageError(command, Translate::text(*invalid));
    return runOnSelection(
        ui, command, *args,
        [text](PcHomeController &c) {
            c.sendCommands().setCommandText(text);
            c.sendCommands().sendCommand();
        },
        true);
}

int pool(ConsoleUiPort &ui, const QStringList &rawArgs) {
    const QString command = QStringLiteral("pool");
    const QList<PoolModel> profiles = PlaceService::to()->poolList();
    if (rawArgs == QStringList{QStringLiteral("list")}) {
        for (const PoolModel &profile : profiles)
            out(QStringLiteral("%1  %2  %3  %4")
                    .arg(profile.id.value_or(QString()), profile.name.value_or(QString()),
                         profile.worker.value_or(QString()), profile.pool1.value_or(QString())));
        return 0;
    }
    QString error;
    const std::optional<Args> args = Args::parse(rawArgs, {QStringLiteral("--worker-format")}, {}, &error);
    if (!args)
        return usageError(command, error);
    if (args->words.size() != 1)
        return usageError(command, QStringLiteral("give one pool profile id (see: rigwell-cli pool list)"));
    const QString format = args->value(QStringLiteral("--worker-format")).value_or(QStringLiteral("ip"));
    if (format != QLatin1String("ip") && format != QLatin1String("plain"))
        return usageError(command, QStringLiteral("--worker-format is ip or plain"));
    if (profiles.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(Translate::text(QStringLiteral("请先在设置中添加矿池"))));
        return 1;
    }
    const auto profile = std::find_if(profiles.cbegin(), profiles.cend(), [&](const PoolModel &candidate) {
        return candidate.id.value_or(QString()) == args->words.first();
    });
    if (profile == profiles.cend())
        return usageError(
            command, QStringLiteral("no pool profile \"%1\" (see: rigwell-cli pool list)").arg(args->words.first()));
    const int workType = format == QLatin1String("ip") ? 1 : 2;
    return runOnSelection(ui, command, *args, [profile = *profile, workType](PcHomeController &c) {
        c.changePools().selectPool(profile);
        c.changePools().setWorkType(workType);
        c.changePools().changePool();
    });
}

int mode(ConsoleUiPort &ui, const QStringList &rawArgs) {
    const QString command = QStringLiteral("mode");
    QString error;
    const std::optional<Args> args =
        Args::parse(rawArgs, {QStringLiteral("--level")}, {QStringLiteral("--restart")}, &error);
    if (!args)
        return usageError(command, error);
    const QString selected = args->words.value(0);
    if (args->words.size() != 1 ||
        !QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}.contains(selected))
        return usageError(command, QStringLiteral("give one mode: 1 normal, 2 high performance, 3 power"));
    const std::optional<QString> level = args->value(QStringLiteral("--level"));
    if (selected == QLatin1String("3")) {
        if (const std::optional<QString> invalid = SwitchModeController::powerLevelError(level.value_or(QString())))
            return usageError(command, QStringLiteral("--level: ") + Translate::text(*invalid));
    } else if (level) {
        return usageError(command, QStringLiteral("--level goes with mode 3 only"));
    }
    const int restartType = args->has(QStringLiteral("--restart")) ? 1 : 2;
    return runOnSelection(ui, command, *args, [=](PcHomeController &c) {
        c.switchModes().changeSwitchMode(selected);
        c.switchModes().setPowerLevel(level.value_or(QString()));
        c.switchModes().setRestartType(restartType);
        c.switchModes().saveSwitchMode();
    });
}

int upgrade(ConsoleUiPort &ui, const QStringList &rawArgs) {
    const QString command = QStringLiteral("upgrade");
    QString error;
    const std::optional<Args> args = Args::parse(rawArgs, {QStringLiteral("--http-port")}, {}, &error);
    if (!args)
        return usageError(command, error);
    if (args->words.size() != 1 || args->words.first().isEmpty())
        return usageError(command, QStringLiteral("give one firmware file (.aup or .bmu)"));
    int port = 80;
    if (const std::optional<QString> given = args->value(QStringLiteral("--http-port"))) {
        bool ok = false;
        port = given->toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return usageError(command, QStringLiteral("--http-port takes a port number"));
    }
    const QString path = args->words.first();
    const bool json = args->has(QStringLiteral("--json"));
    return runOnSelection(ui, command, *args, [=](PcHomeController &c) {
        UpgradeController &upgrades = c.upgrades();
        upgrades.setHttpPort(quint16(port));
        if (!json)
            QObject::connect(&upgrades, &UpgradeController::machineBegan, &c, [](const QString &ip) {
                out(ip.leftJustified(15) + QStringLiteral(" started Upgrading now..."));
            });
        upgrades.dragUploadFile(path, QFileInfo(path).fileName());
        upgrades.doUpgrade(); // does nothing when the file was refused
    });
}

} // namespace

std::optional<int> run(ConsoleUiPort &ui, const QString &command, const QStringList &args) {
    if (command == QLatin1String("led") || buttonCodes().contains(command))
        return button(ui, command, args);
    if (command == QLatin1String("cmd"))
        return freeCommand(ui, args);
    if (command == QLatin1String("pool"))
        return pool(ui, args);
    if (command == QLatin1String("mode"))
        return mode(ui, args);
    if (command == QLatin1String("upgrade"))
        return upgrade(ui, args);
    if (command == QLatin1String("export"))
        return CliExportCommand::run(args);
    if (command == QLatin1String("monitor"))
        return CliMonitorCommand::run(ui, args);
    return std::nullopt;
}

QString usage() {
    return QStringLiteral(
               "\n"
               "Batch commands (on the machines chosen with exactly one of the selection options):\n"
               "  led on|off                   turn the locating LED on or off\n"
               "  reboot                       reboot\n"
               "  dhcp                         switch to DHCP addressing (the machines reboot)\n"
               "  static                       keep the present address as a static one (the machines reboot)\n"
               "  sleep                        put the machines to sleep\n"
               "  wake                         wake the machines\n"
               "  cmd TEXT                     send a miner API command and print each machine's reply\n"
               "  pool list                    list the current farm's pool profiles\n"
               "  pool ID [--worker-format ip|plain]\n"
               "                               put a pool profile into all three pool slots, then reboot;\n"
               "                               ip: worker name + \".\" + the address (default), plain: the worker "
               "alone\n"
               "  mode 1|2|3 [--level N] [--restart]\n"
               "                               1 normal, 2 high performance, 3 power with level N (0-4, 11-16);\n"
               "                               --restart reboots afterwards\n"
               "  upgrade FILE [--http-port N] flash a firmware image (.aup or .bmu): ordinary boards in pieces, then "
               "a\n"
               "                               reboot; Q905 boards and Antminer units by upload to their web server "
               "on\n"
               "                               port N (default 80)\n"
               "  export FILE.xlsx             write the machines to a spreadsheet: the table's columns in their "
               "order,\n"
               "                               the scan time as a date, every other value as the miner sent it\n") +
           CliMonitorCommand::usage() +
           QStringLiteral(
               "\n"
               "Selection options:\n"
               "  --ip A,B,...                 these exact addresses\n"
               "  --search TEXT                as the table's search: part of an address, or exact addresses A,B\n"
               "  --all                        every machine of the current farm\n"
               "Other options:\n"
               "  --yes                        answer yes to the confirmations (needed when input is not a terminal)\n"
               "  --json                       print one JSON array at the end: [{\"ip\", \"ok\", \"skipped\", "
               "\"status\",\n"
               "                               \"reply\", \"reason\"}]\n"
               "\n"
               "Batch commands print one line per machine: address, then ok and its reply, failed and why (no reply,\n"
               "or the miner's refusal in its words), or skipped and why (its kind has no such command); then a\n"
               "summary. A machine whose command was refused gets none of the commands after it (no reboot).\n"
               "Reboot, sleep, wake, DHCP and static of more than one machine ask first (--yes answers).\n"
               "Exit status: 0 all succeeded or were skipped, 1 a machine failed or nothing was sent, 2 bad usage.\n");
}

} // namespace CliBatchCommands
