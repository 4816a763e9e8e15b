#pragma once

#include "cli_command.h"

// rigwell-cli export FILE.xlsx: the chosen machines as the window's export writes them, with the table's columns in
// their stored order and the active language's titles.
class ExportCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("export"); }
    QString summary() const override { return QStringLiteral("write the machines to a spreadsheet"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("FILE.xlsx")}; }
    // 0 written, 1 nothing matched, the path holds something other than a regular file (left as it is) or the file
    // could not be written, 2 bad usage.
    int run(const CliContext &context) override;
};
