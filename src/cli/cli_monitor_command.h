#pragma once

#include "cli_command.h"

// rigwell-cli monitor start|stop|status. `start` runs the monitoring job in the foreground on the chosen machines
// until it has written its number of times or gets SIGINT or SIGTERM, printing a line per round; it records its
// state in a small file that `status` prints and through which `stop` finds the process to send SIGTERM to.
class MonitorCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("monitor"); }
    QString summary() const override { return QStringLiteral("write the machines' status replies to daily files"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("start|stop|status")}; }
    // start: 0 done or stopped, 1 nothing matched, the folder cannot be written, another job runs or a round could
    // not write, 2 bad usage. stop: 0 stopped, 1 none running. status: 0 a job runs, 1 none does.
    int run(const CliContext &context) override;
};
