/*
 * Prints all command-line output. Text passes through ControlText::escaped on its way to stdout or
 * stderr, except in failKey, and each error helper returns the exit status its caller passes on: 2
 * for bad usage and 1 for failures.
 */
#include "cli_output.h"

#include "app/control_text.h"
#include "app/translation_library.h"

#include <cstdio>

namespace CliOutput {

void line(const QString &text) {
    // Escaped so text from machines or users cannot put raw control characters on the terminal.
    std::printf("%s\n", qPrintable(ControlText::escaped(text)));
}

void lineNow(const QString &text) {
    line(text);
    std::fflush(stdout);
}

// Only bad usage adds the help hint and returns 2.
int usageError(const QString &command, const QString &message) {
    std::fprintf(stderr, "rigwell-cli %s: %s\n(see: rigwell-cli --help)\n", qPrintable(command),
                 qPrintable(ControlText::escaped(message)));
    return 2;
}

int failure(const QString &command, const QString &message) {
    std::fprintf(stderr, "rigwell-cli %s: %s\n", qPrintable(command), qPrintable(ControlText::escaped(message)));
    return 1;
}

// The translated message and subject are printed unescaped, unlike the other helpers; with an
// empty subject only the message is shown.
int failKey(const QString &messageKey, const QString &subject) {
    const QString message = Translate::text(messageKey);
    std::fprintf(stderr, "%s\n", qPrintable(subject.isEmpty() ? message : subject + QStringLiteral(": ") + message));
    return 1;
}

int failText(const QString &message) {
    std::fprintf(stderr, "%s\n", qPrintable(ControlText::escaped(message)));
    return 1;
}

} // namespace CliOutput
