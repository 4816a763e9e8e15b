#pragma once

#include <QString>

// What the commands write on the terminal. Stored texts and replies may hold what miners sent, so every line has its
// control characters escaped.
namespace CliOutput {

// One line on standard output.
void line(const QString &text);
// One line on standard output at once, also through a pipe (a line per machine or per round as it comes).
void lineNow(const QString &text);
// "rigwell-cli COMMAND: MESSAGE" and where the usage is, on standard error; returns 2, the status of bad usage.
int usageError(const QString &command, const QString &message);
// "rigwell-cli COMMAND: MESSAGE" on standard error; returns 1, the status of a refusal or a failure.
int failure(const QString &command, const QString &message);
// The message of a translation key on standard error, after "SUBJECT: " when one is given; returns 1.
int failKey(const QString &messageKey, const QString &subject = {});
// A message on standard error as it is; returns 1.
int failText(const QString &message);

} // namespace CliOutput
