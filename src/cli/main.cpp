/*
 * Entry point of rigwell-cli. It prints help itself, starts the service layer, then finds the
 * command named by the first argument and runs it with a ConsoleUiPort. The exit status is the
 * command's own, 1 when start-up fails or a command throws, and 2 for a missing or unknown
 * command.
 */
#include "cli_command_table.h"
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

    const CliCommandTable commands;
    const QStringList args = app.arguments().mid(1);
    const QString name = args.value(0);
    if (name.isEmpty() || name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        std::printf("%s", qPrintable(commands.usage()));
        // Example: no arguments prints the usage and exits with 2, while --help prints it and
        // exits with 0.
        return name.isEmpty() ? 2 : 0;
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
    try {
        std::unique_ptr<CliArguments> arguments;
        // The arguments after the command name go to find, which fills `arguments` when it returns
        // a command.
        if (CliCommand *command = commands.find(name, args.mid(1), &arguments))
            return commands.run(*command, *arguments, ui);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "rigwell-cli: %s\n", error.what());
        return 1;
    }
    // The full usage follows the error, so the person sees every valid command name.
    std::fprintf(stderr, "Unknown command \"%s\".\n\n%s", qPrintable(name), qPrintable(commands.usage()));
    return 2;
}
