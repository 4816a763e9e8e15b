#pragma once

#include "cli_command.h"

// rigwell-cli daemon: the unattended work of the window without a window, for a farm computer without a desktop.
// It runs the auto-scan loop (when its switch is on) and the sleep/wake schedules until SIGINT or SIGTERM.
class DaemonCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("daemon"); }
    QString summary() const override { return QStringLiteral("run the auto-scan loop and the schedules unattended"); }
    QString usage() const override;
    // 0 stopped by a signal, 2 bad usage.
    int run(const CliContext &context) override;
};
