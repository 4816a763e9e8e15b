#pragma once

#include <QString>
#include <QStringList>

class ConsoleUiPort;

// rigwell-cli monitor start|stop|status. `start` runs the monitoring job in the foreground on the chosen machines
// until it has written its number of times or gets SIGINT or SIGTERM, printing a line per round; it records its
// state in a small file that `status` prints and through which `stop` finds the process to send SIGTERM to.
namespace CliMonitorCommand {

// The exit status. start: 0 done or stopped, 1 nothing matched, the folder cannot be written, another job runs or a
// round could not write, 2 bad usage. stop: 0 stopped, 1 none running. status: 0 a job runs, 1 none does.
int run(ConsoleUiPort &ui, const QStringList &args);
QString usage();

} // namespace CliMonitorCommand
