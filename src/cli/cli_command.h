#pragma once

#include "cli_arguments.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

class CliCommandTable;
class ConsoleUiPort;

// What a command runs with: the person on the console, its arguments and the table it belongs to (for the usage).
struct CliContext {
    ConsoleUiPort &ui;
    const CliArguments &args;
    const CliCommandTable &table;
};

// One command of rigwell-cli. A family of commands on one kind of thing (farm list|add|use|delete) is one command
// whose first word names the action.
class CliCommand {
public:
    virtual ~CliCommand() = default;

    // The word that names it on the command line.
    virtual QString name() const = 0;
    // What it does, in one line.
    virtual QString summary() const = 0;
    // Its lines of `rigwell-cli --help`.
    virtual QString usage() const = 0;
    // The options it reads (QCommandLineParser's), and the names of its positional arguments.
    virtual QList<QCommandLineOption> options() const { return {}; }
    virtual QStringList positionals() const { return {}; }
    // False when these arguments belong to a command of the same name further down the table.
    virtual bool takes(const CliArguments &) const { return true; }
    // The exit status: 0 done, 1 refused or failed, 2 bad usage (unless the command says otherwise).
    virtual int run(const CliContext &context) = 0;
};

// A flag, and an option with a value, as the commands declare them.
inline QCommandLineOption cliFlag(const QString &name) {
    return QCommandLineOption(name);
}
inline QCommandLineOption cliValue(const QString &name, const QString &valueName) {
    return QCommandLineOption(name, QString(), valueName);
}
