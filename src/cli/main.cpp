#include "cli_batch_commands.h"
#include "cli_census_commands.h"
#include "cli_commands.h"
#include "cli_daemon_command.h"
#include "cli_setting_commands.h"
#include "console_ui_port.h"
#include "miner/exchange_loop.h"
#include "service/service_bootstrap.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    ExchangeLoop::raiseOpenFileLimit(); // a scan keeps thousands of sockets open
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Rigwell"));
    QCoreApplication::setApplicationName(QStringLiteral("rigwell"));

    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::printf("%s", qPrintable(CliCommands::usage()));
        return command.isEmpty() ? 2 : 0;
    }

    QString startError;
    ServiceBootstrap bootstrap;
    QObject::connect(&bootstrap, &ServiceBootstrap::failed, &bootstrap,
                     [&](const QString &message) { startError = message; });
    bootstrap.start(false);
    if (!startError.isEmpty()) {
        std::fprintf(stderr, "rigwell-cli: %s\n", qPrintable(startError));
        return 1;
    }

    ConsoleUiPort ui;
    const QStringList rest = args.mid(1);
    try {
        if (command == QLatin1String("scan"))
            return CliCommands::scan(ui, rest);
        if (command == QLatin1String("missing"))
            return CliCensusCommands::missing(rest);
        if (command == QLatin1String("list"))
            return CliCommands::list(rest);
        if (command == QLatin1String("farm"))
            return CliCommands::farm(rest);
        if (command == QLatin1String("segment"))
            return CliCommands::segment(rest);
        if (command == QLatin1String("daemon"))
            return CliDaemonCommand::run(ui, rest);
        // Before the batch commands: `pool list|add|delete` are settings, `pool ID` a batch command.
        if (const std::optional<int> status = CliSettingCommands::run(ui, command, rest))
            return *status;
        if (const std::optional<int> status = CliBatchCommands::run(ui, command, rest))
            return *status;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "rigwell-cli: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "Unknown command \"%s\".\n\n%s", qPrintable(command), qPrintable(CliCommands::usage()));
    return 2;
}
