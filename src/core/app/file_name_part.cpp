#include "file_name_part.h"

namespace FileNamePart {

QString safe(const QString &text) {
    static const QString refused = QStringLiteral("<>:\"/\\|?*");
    QString part;
    part.reserve(text.size());
    for (const QChar c : text) {
        const bool control = c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0);
        part += control || refused.contains(c) ? QChar(u'_') : c;
    }
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return QString(part.size() == 0 ? 1 : part.size(), QChar(u'_'));
    // Windows drops a trailing dot or space, which would merge two names into one.
    if (part.endsWith(QChar(u'.')) || part.endsWith(QChar(u' ')))
        part[part.size() - 1] = QChar(u'_');
    return part;
}

} // namespace FileNamePart
