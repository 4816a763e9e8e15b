/*
 * Makes and tightens the per-user folders and files with POSIX calls on the encoded path, so their
 * modes are set exactly and not left to the umask.
 */
#include "private_files.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

// Makes each prefix of the absolute path in turn, e.g. "/home", then "/home/u", then
// "/home/u/data". An existing prefix gives EEXIST and is passed over, and the final stat confirms
// that the path ended as a folder.
bool makeFolder(const QString &path) {
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    qsizetype at = 0;
    while (at >= 0) {
        at = absolute.indexOf(QLatin1Char('/'), at + 1);
        const QByteArray part = QFile::encodeName(at < 0 ? absolute : absolute.left(at));
        if (::mkdir(part.constData(), 0700) == 0) {
            ::chmod(part.constData(), 0700); // the umask may have taken the owner's rights too
            continue;
        }
        if (errno != EEXIST)
            return false;
    }
    struct stat info {};
    return ::stat(QFile::encodeName(absolute).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool createFile(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL with O_NOFOLLOW fails on anything at the path, a symbolic link included; fchmod then
    // restores 0600 if the umask cleared part of it.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

void keepToOwner(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // lstat reads a link itself, not its target, and a path owned by another user is left alone.
    if (::lstat(name.constData(), &info) != 0 || info.st_uid != ::geteuid())
        return;
    if ((S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)) && (info.st_mode & 077))
        ::chmod(name.constData(), info.st_mode & 0700);
}

} // namespace PrivateFiles
