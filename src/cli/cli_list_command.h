#pragma once

#include "cli_command.h"

// rigwell-cli list [--search TEXT] [--json]: the current farm's machines as the table holds them.
class ListCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("list"); }
    QString summary() const override { return QStringLiteral("print the current farm's machines"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override {
        return {cliValue(QStringLiteral("search"), QStringLiteral("TEXT")), cliFlag(QStringLiteral("json"))};
    }
    int run(const CliContext &context) override;
};
