#include "terminal_progress_line.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The terminal's width, less one column: a line that fills the last column wraps on some terminals.
int usableColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return int(size.ws_col) - 1;
    return 79;
}

// East Asian wide characters, and the middle dot, which terminals set up for Chinese draw two columns wide.
bool wide(char32_t c) {
    return c == 0x00B7 || (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

void write(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

TerminalProgressLine::TerminalProgressLine()
    : m_enabled(::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1) {}

void TerminalProgressLine::show(const QString &text) {
    if (!m_enabled)
        return;
    const int room = usableColumns();
    QString shown;
    int used = 0;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || c == 0x7F)
            continue; // the line is ours alone: no control character moves the cursor
        const int width = wide(c) ? 2 : 1;
        if (used + width > room)
            break;
        shown += QString::fromUcs4(&c, 1);
        used += width;
    }
    // Blanks over what the longer line before left behind.
    const int blanks = m_shownColumns > used ? qMin(m_shownColumns - used, room - used) : 0;
    write(QLatin1Char('\r') + shown + QString(blanks, QLatin1Char(' ')));
    m_shownColumns = used;
}

void TerminalProgressLine::clear() {
    if (!m_enabled || m_shownColumns == 0)
        return;
    const int blanks = qMin(m_shownColumns, usableColumns());
    write(QLatin1Char('\r') + QString(blanks, QLatin1Char(' ')) + QLatin1Char('\r'));
    m_shownColumns = 0;
}
