#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class ConsoleUiPort;

// The batch commands of rigwell-cli: the action buttons, the free command, change pool and switch mode on the
// machines chosen with --ip, --search or --all, run by the same controllers as the window.
namespace CliBatchCommands {

// The exit status of `command` run with `args` (what follows the command's name); absent when `command` is not
// a batch command. 0: every machine succeeded; 1: a machine failed or nothing was sent; 2: bad usage.
std::optional<int> run(ConsoleUiPort &ui, const QString &command, const QStringList &args);
// The lines of the usage text that describe them.
QString usage();

} // namespace CliBatchCommands
