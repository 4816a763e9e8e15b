/*
 * Puts the UiPort on a terminal. Alerts and loading errors go to standard error and are counted.
 * Messages go to standard output, or are held until releaseMessages. Confirmations are either
 * granted at once or asked as a y/N question. Each text passes through printable before it is
 * written. The file and folder pickers answer with an empty path, and opening a link or a file
 * prints it instead. The alert and decline counters let a command choose its exit status.
 */
#include "console_ui_port.h"

#include "app/control_text.h"
#include "app/translation_library.h"

#include <QTextStream>
#include <cstdio>
#include <unistd.h>

QString ConsoleUiPort::render(const UiText &text) {
    return renderUiText(text);
}

QString ConsoleUiPort::printable(const QString &text) {
    // A message may hold what a miner or another process wrote: its lines stay lines, and every other control
    // character is escaped so that it cannot drive the terminal or forge a line.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = ControlText::escaped(line);
    return lines.join(QLatin1Char('\n'));
}

void ConsoleUiPort::alert(const UiText &title, const UiText &message) {
    // Counted whether or not a message follows, so alertCount() includes every alert.
    ++m_alerts;
    QString line = render(title);
    if (!message.isEmpty())
        line += QStringLiteral(": ") + render(message);
    std::fprintf(stderr, "%s\n", qPrintable(printable(line)));
}

void ConsoleUiPort::confirm(const UiText &title, const UiText &message, bool, std::function<void(bool)> done) {
    bool ok = true;
    // In AnswerYes mode nothing is printed and the answer is yes.
    if (m_confirmations == Confirmations::Ask)
        ok = askOnTerminal(printable(render(title) + QStringLiteral(": ") + render(message)));
    if (!ok)
        ++m_declined;
    if (done)
        done(ok);
}

bool ConsoleUiPort::askOnTerminal(const QString &question) {
    // The question goes to standard error, so that a report on standard output stays clean.
    if (!isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "%s\nNot confirmed: standard input is not a terminal; add --yes to confirm.\n",
                     qPrintable(question));
        // Without a terminal no answer can be read, so the answer is no.
        return false;
    }
    std::fprintf(stderr, "%s [y/N] ", qPrintable(question));
    std::fflush(stderr);
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    // Accepts y or yes in any case, or the translated form of the Chinese yes, also lowercased. An
    // empty answer is no.
    return answer == QLatin1String("y") || answer == QLatin1String("yes") ||
           answer == Translate::text(QStringLiteral("是")).toLower();
}

void ConsoleUiPort::showMessage(const UiText &message, const UiText &, std::function<void()>,
                                std::function<void()> closed) {
    if (m_holding)
        m_heldMessages << render(message);
    else
        std::printf("%s\n", qPrintable(printable(render(message))));
    if (closed)
        closed();
}

void ConsoleUiPort::releaseMessages(std::FILE *stream) {
    // Holding ends here, so messages shown after release print straight away.
    m_holding = false;
    for (const QString &message : std::as_const(m_heldMessages))
        std::fprintf(stream, "%s\n", qPrintable(printable(message)));
    m_heldMessages.clear();
    std::fflush(stream);
}

void ConsoleUiPort::loadingError(const UiText &text) {
    ++m_alerts;
    std::fprintf(stderr, "%s\n", qPrintable(printable(render(text))));
}

void ConsoleUiPort::dismissLoading(int, std::function<void()> done) {
    if (done)
        done();
}

void ConsoleUiPort::pickFile(const UiText &, const QStringList &, std::function<void(const QString &)> done) {
    // A console has no chooser: the callback gets an empty path at once.
    if (done)
        done(QString());
}

void ConsoleUiPort::pickFolder(const UiText &, std::function<void(const QString &)> done) {
    if (done)
        done(QString());
}

bool ConsoleUiPort::openUrl(const QUrl &url) {
    // Printing the address stands in for opening it and counts as success.
    std::printf("%s\n", qPrintable(printable(url.toString())));
    return true;
}

bool ConsoleUiPort::openLocalFile(const QString &path) {
    std::printf("%s\n", qPrintable(printable(path)));
    return true;
}
