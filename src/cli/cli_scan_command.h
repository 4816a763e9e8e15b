#pragma once

#include "cli_command.h"

// rigwell-cli scan [--json]: the window's rescan of the current farm, then what every address answered.
class ScanCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("scan"); }
    QString summary() const override { return QStringLiteral("scan the current farm and store what answers"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override { return {cliFlag(QStringLiteral("json"))}; }
    // 0 done, 1 the scan could not start or store, 128 + the signal when stopped by SIGINT or SIGTERM.
    int run(const CliContext &context) override;
};
