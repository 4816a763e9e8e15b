#pragma once

#include <QStringList>

class ConsoleUiPort;

// The commands of rigwell-cli. Each returns the process exit status.
namespace CliCommands {

int scan(ConsoleUiPort &ui, const QStringList &args);
int list(const QStringList &args);
int farm(const QStringList &args);
int segment(const QStringList &args);
QString usage();

} // namespace CliCommands
