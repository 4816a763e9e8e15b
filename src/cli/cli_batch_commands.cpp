/*
 * Implements the argument checks of the rigwell-cli batch commands and hands each valid request to
 * CliBatchRun::onSelection. Each request travels as a lambda that drives the same PcHomeController
 * operations the window's buttons use. Every run() first calls refuseBadOptions, then checks its
 * own words and option values, and returns a usage error before any machine is selected. The
 * lambdas capture by value what they need and are called inside onSelection with the controller it
 * builds there.
 */
#include "cli_batch_commands.h"

#include "app/translation_library.h"
#include "cli_batch_run.h"
#include "cli_output.h"
#include "controller/change_pool_controller.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "controller/send_command_controller.h"
#include "controller/switch_mode_controller.h"
#include "controller/upgrade_controller.h"
#include "service/place_service.h"

#include <QFileInfo>
#include <algorithm>

QList<QCommandLineOption> ActionButtonCommand::options() const {
    return CliBatchRun::options();
}

int ActionButtonCommand::run(const CliContext &context) {
    // Option problems are reported before any word is looked at, so "reboot --bogus extra" names
    // the option, not the word.
    if (const std::optional<int> refused = CliBatchRun::refuseBadOptions(name(), context.args))
        return *refused;
    if (!context.args.words().isEmpty())
        return CliOutput::usageError(name(), QStringLiteral("unexpected argument ") + context.args.words().last());
    // m_code is passed as the segment code the matching action-bar button would press.
    return CliBatchRun::onSelection(context, name(),
                                    [code = m_code](PcHomeController &c) { c.onSegmentPressed(code); });
}

QString LedCommand::usage() const {
    return QStringLiteral("  led on|off                   turn the locating LED on or off\n");
}

QList<QCommandLineOption> LedCommand::options() const {
    return CliBatchRun::options();
}

int LedCommand::run(const CliContext &context) {
    if (const std::optional<int> refused = CliBatchRun::refuseBadOptions(name(), context.args))
        return *refused;
    // word(0) is empty when no word was given, so a bare "led" also fails the on/off test.
    const QString state = context.args.word(0);
    if (state != QLatin1String("on") && state != QLatin1String("off"))
        return CliOutput::usageError(name(), QStringLiteral("say on or off"));
    // The state is checked before the word count, so "led" alone gets "say on or off" rather than
    // a count error.
    if (context.args.words().size() > 1)
        return CliOutput::usageError(name(), QStringLiteral("unexpected argument ") + context.args.words().last());
    // "on" maps to segment code "1" and "off" to "2".
    const QString code = state == QLatin1String("on") ? QStringLiteral("1") : QStringLiteral("2");
    return CliBatchRun::onSelection(context, name(), [code](PcHomeController &c) { c.onSegmentPressed(code); });
}

QString FreeCommand::usage() const {
    return QStringLiteral("  cmd TEXT                     send a miner API command and print each machine's reply\n");
}

QList<QCommandLineOption> FreeCommand::options() const {
    return CliBatchRun::options();
}

int FreeCommand::run(const CliContext &context) {
    if (const std::optional<int> refused = CliBatchRun::refuseBadOptions(name(), context.args))
        return *refused;
    // A miner command typed without quotes arrives as several words and is refused rather than
    // joined.
    if (context.args.words().size() > 1)
        return CliOutput::usageError(name(), QStringLiteral("give the miner command as one argument, in quotes"));
    const QString text = context.args.word(0);
    // The controller's own check is used, so the CLI refuses exactly the texts the window would
    // refuse.
    if (const std::optional<QString> invalid = SendCommandController::commandError(text))
        return CliOutput::usageError(name(), Translate::text(*invalid));
    // true asks onSelection to add a summary and to show failed replies alongside their reason.
    return CliBatchRun::onSelection(
        context, name(),
        [text](PcHomeController &c) {
            c.operations().sendCommands().setCommandText(text);
            c.operations().sendCommands().sendCommand();
        },
        true);
}

QString PoolChangeCommand::usage() const {
    return QStringLiteral(
        "  pool list                    list the current farm's pool profiles\n"
        "  pool ID [--worker-format ip|plain]\n"
        "                               put a pool profile into all three pool slots, then reboot;\n"
        "                               ip: worker name + \".\" + the address (default), plain: the worker alone\n");
}

QList<QCommandLineOption> PoolChangeCommand::options() const {
    return CliBatchRun::options({cliValue(QStringLiteral("worker-format"), QStringLiteral("ip|plain"))});
}

bool PoolChangeCommand::takes(const CliArguments &args) const {
    // `pool list|add|delete` are the settings of the profiles.
    static const QStringList profileActions{QStringLiteral("list"), QStringLiteral("add"), QStringLiteral("delete")};
    // Returns false for list, add and delete, so this command does not claim the
    // profile-management forms of "pool".
    return !profileActions.contains(args.word(0));
}

int PoolChangeCommand::run(const CliContext &context) {
    const CliArguments &args = context.args;
    if (const std::optional<int> refused = CliBatchRun::refuseBadOptions(name(), args))
        return *refused;
    if (args.words().size() != 1)
        return CliOutput::usageError(name(), QStringLiteral("give one pool profile id (see: rigwell-cli pool list)"));
    // With no --worker-format, the worker name gets the address appended ("ip").
    const QString format = args.value(QStringLiteral("worker-format")).value_or(QStringLiteral("ip"));
    if (format != QLatin1String("ip") && format != QLatin1String("plain"))
        return CliOutput::usageError(name(), QStringLiteral("--worker-format is ip or plain"));
    const QList<PoolModel> profiles = PlaceService::to()->pools().poolList();
    // An empty profile list is refused with the message key before the id is looked up.
    if (profiles.isEmpty())
        return CliOutput::failKey(QStringLiteral("请先在设置中添加矿池"));
    const auto profile = std::find_if(profiles.cbegin(), profiles.cend(), [&](const PoolModel &candidate) {
        // A profile without an id is compared as empty text.
        return candidate.id.value_or(QString()) == args.word(0);
    });
    if (profile == profiles.cend())
        return CliOutput::usageError(
            name(), QStringLiteral("no pool profile \"%1\" (see: rigwell-cli pool list)").arg(args.word(0)));
    // ip maps to work type 1 and plain to 2 in the change-pool controller.
    const int workType = format == QLatin1String("ip") ? 1 : 2;
    // The matching profile is copied into the lambda, since the profiles list is a local of run().
    return CliBatchRun::onSelection(context, name(), [profile = *profile, workType](PcHomeController &c) {
        c.operations().changePools().selectPool(profile);
        c.operations().changePools().setWorkType(workType);
        c.operations().changePools().changePool();
    });
}

QString ModeCommand::usage() const {
    return QStringLiteral(
        "  mode 1|2|3 [--level N] [--restart]\n"
        "                               1 normal, 2 high performance, 3 power with level N (0-4, 11-16);\n"
        "                               --restart reboots afterwards\n");
}

QList<QCommandLineOption> ModeCommand::options() const {
    return CliBatchRun::options(
        {cliValue(QStringLiteral("level"), QStringLiteral("N")), cliFlag(QStringLiteral("restart"))});
}

int ModeCommand::run(const CliContext &context) {
    const CliArguments &args = context.args;
    if (const std::optional<int> refused = CliBatchRun::refuseBadOptions(name(), args))
        return *refused;
    const QString selected = args.word(0);
    // Exactly one word is allowed, and it must be 1, 2 or 3.
    if (args.words().size() != 1 ||
        !QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}.contains(selected))
        return CliOutput::usageError(name(), QStringLiteral("give one mode: 1 normal, 2 high performance, 3 power"));
    const std::optional<QString> level = args.value(QStringLiteral("level"));
    if (selected == QLatin1String("3")) {
        // A missing --level is checked as empty text, so powerLevelError alone decides whether
        // mode 3 needs one and which values fit.
        if (const std::optional<QString> invalid = SwitchModeController::powerLevelError(level.value_or(QString())))
            return CliOutput::usageError(name(), QStringLiteral("--level: ") + Translate::text(*invalid));
    } else if (level) {
        // A --level given with mode 1 or 2 is refused rather than silently ignored.
        return CliOutput::usageError(name(), QStringLiteral("--level goes with mode 3 only"));
    }
    // Restart type 1 reboots after the mode change; 2 does not.
    const int restartType = args.has(QStringLiteral("restart")) ? 1 : 2;
    return CliBatchRun::onSelection(context, name(), [=](PcHomeController &c) {
        c.operations().switchModes().changeSwitchMode(selected);
        // For modes 1 and 2 the level is absent, so empty text is set.
        c.operations().switchModes().setPowerLevel(level.value_or(QString()));
        c.operations().switchModes().setRestartType(restartType);
        c.operations().switchModes().saveSwitchMode();
    });
}

QString UpgradeCommand::usage() const {
    return QStringLiteral(
        "  upgrade FILE [--http-port N] flash a firmware image (.aup or .bmu): ordinary boards in pieces, then a\n"
        "                               reboot; Q905 boards and Antminer units by upload to their web server on\n"
        "                               port N (default 80)\n");
}

QList<QCommandLineOption> UpgradeCommand::options() const {
    return CliBatchRun::options({cliValue(QStringLiteral("http-port"), QStringLiteral("N"))});
}

int UpgradeCommand::run(const CliContext &context) {
    const CliArguments &args = context.args;
    if (const std::optional<int> refused = CliBatchRun::refuseBadOptions(name(), args))
        return *refused;
    if (args.words().size() != 1 || args.word(0).isEmpty())
        return CliOutput::usageError(name(), QStringLiteral("give one firmware file (.aup or .bmu)"));
    int port = 80;
    if (const std::optional<QString> given = args.value(QStringLiteral("http-port"))) {
        bool ok = false;
        // "abc", "0" and "70000" are all refused; without the option the port stays 80.
        port = given->toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return CliOutput::usageError(name(), QStringLiteral("--http-port takes a port number"));
    }
    const QString path = args.word(0);
    // --json is read here because the lambda receives only the controller, not the arguments.
    const bool json = args.has(QStringLiteral("json"));
    return CliBatchRun::onSelection(context, name(), [=](PcHomeController &c) {
        UpgradeController &upgrades = c.operations().upgrades();
        upgrades.setHttpPort(quint16(port));
        // Start lines are printed only in text mode, so --json output holds just the final array.
        if (!json)
            QObject::connect(&upgrades, &UpgradeController::machineBegan, &c, [](const QString &ip) {
                CliOutput::lineNow(ip.leftJustified(15) + QStringLiteral(" started Upgrading now..."));
            });
        // The controller is given both the full path and the bare file name, taken from the path.
        upgrades.dragUploadFile(path, QFileInfo(path).fileName());
        upgrades.doUpgrade(); // does nothing when the file was refused
    });
}
