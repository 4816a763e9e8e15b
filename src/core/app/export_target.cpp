#include "export_target.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace ExportTarget {

std::optional<QString> refusal(const QString &path) {
    struct stat info {};
    // Follows a link: what matters is what a write would reach.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt; // a new name (or a link to nothing, which the file replaces)
        return QStringLiteral("%1 cannot be checked: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (S_ISREG(info.st_mode))
        return std::nullopt;
    QString kind;
    if (S_ISDIR(info.st_mode))
        kind = QStringLiteral("a folder");
    else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        kind = QStringLiteral("a device");
    else if (S_ISFIFO(info.st_mode))
        kind = QStringLiteral("a FIFO");
    else if (S_ISSOCK(info.st_mode))
        kind = QStringLiteral("a socket");
    else
        kind = QStringLiteral("a special file");
    return QStringLiteral("%1 is %2, not a regular file; it was left as it is").arg(path, kind);
}

} // namespace ExportTarget
