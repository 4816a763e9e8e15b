/*
 * Inspects a would-be settings file before the store opens it and returns the reason for the first
 * problem found. The checks run in order: not a regular file, unreadable, holding a NUL byte, not
 * valid UTF-8, and a line that is none of comment, [section] or key=value.
 */
#include "ini_file_check.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace IniFileCheck {

QString problem(const QString &path) {
    const QFileInfo info(path);
    // exists() follows a symlink, so a dangling link would count as absent; the isSymLink test
    // keeps it in, and isFile then reports it.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(file.errorString());
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return QStringLiteral("it holds binary data");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QStringLiteral("it is not UTF-8 text");
    int number = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++number;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            continue;
        // The '=' must follow at least one character, so a line such as "=value", which has an
        // empty key, is reported.
        if (line.indexOf(QLatin1Char('=')) > 0)
            continue;
        return QStringLiteral("line %1 is neither a [section] nor a key=value line").arg(number);
    }
    return {};
}

} // namespace IniFileCheck
