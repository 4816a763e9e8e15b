#include "file_name_part.h"

#include <QCryptographicHash>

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

QString fitted(const QString &text, int maxBytes) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxBytes)
        return text;
    const QString suffix =
        QLatin1Char('~') +
        QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex().left(8));
    const qsizetype room = maxBytes - suffix.size();
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A character outside the basic plane is two UTF-16 units and 4 bytes: taken whole or not at all.
        const qsizetype units = text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const qsizetype size = QStringView(text).mid(end, units).toUtf8().size();
        if (bytes + size > room)
            break;
        bytes += size;
        end += units;
    }
    return text.left(end) + suffix;
}

} // namespace FileNamePart
