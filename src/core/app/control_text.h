#pragma once

#include <QString>

// Text from outside (a miner's reply, a stored value) shown where control characters would do harm: a line
// break would forge a log line, an escape sequence would drive the terminal.
namespace ControlText {

// The text with every control character written as an escape: "\n", "\r", "\t", and "\x1b"-style codes for the
// others (C0, DEL and C1); a backslash stays as it is. Text without control characters comes back unchanged.
QString escaped(const QString &text);

} // namespace ControlText
