#pragma once

#include <QString>
#include <QStringList>

class ConsoleUiPort;

// rigwell-cli daemon: the unattended work of the window without a window, for a farm computer without a desktop.
// It runs the auto-scan loop (when its switch is on) and the sleep/wake schedules until SIGINT or SIGTERM.
namespace CliDaemonCommand {

// The exit status: 0 stopped by a signal, 2 bad usage.
int run(ConsoleUiPort &ui, const QStringList &args);
QString usage();

} // namespace CliDaemonCommand
