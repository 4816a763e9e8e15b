#pragma once

#include <QString>
#include <QStringList>

class ConsoleUiPort;

// rigwell-cli export FILE.xlsx: the chosen machines as the window's export writes them, with the table's columns in
// their stored order and the active language's titles.
namespace CliExportCommand {

// The exit status: 0 written, 1 nothing matched, the path holds something other than a regular file (left as it
// is) or the file could not be written, 2 bad usage.
int run(const QStringList &args);

} // namespace CliExportCommand
