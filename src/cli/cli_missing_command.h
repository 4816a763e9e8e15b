#pragma once

#include "cli_command.h"

// rigwell-cli missing [--json]: the current farm's machines that the last scan did not hear, with when each last
// answered; boards replaced at their address are counted apart, never listed as missing.
class MissingCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("missing"); }
    QString summary() const override { return QStringLiteral("the machines the last scan no longer heard"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override { return {cliFlag(QStringLiteral("json"))}; }
    // 0 printed, 1 the census could not be read.
    int run(const CliContext &context) override;
};
