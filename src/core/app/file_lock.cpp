/*
 * Implements FileLock with flock on a descriptor opened per lock. tryLock() opens and locks
 * without blocking, lock() retries it until a deadline, and unlock() or the destructor closes the
 * descriptor.
 */
#include "file_lock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 5;

int openLockFile(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        // The open is retried on EINTR; O_CLOEXEC keeps the descriptor, and so the lock, out of
        // programs this process starts.
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

FileLock::FileLock(QString path) : m_path(std::move(path)) {}

FileLock::~FileLock() {
    unlock();
}

bool FileLock::tryLock() {
    // When the lock is already held, the descriptor is reused. A second open would fail against
    // this object's own lock.
    if (m_fd >= 0)
        return true;
    const int fd = openLockFile(m_path);
    if (fd < 0) {
        m_heldElsewhere = false;
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        m_heldElsewhere = errno == EWOULDBLOCK;
        m_error =
            m_heldElsewhere ? QStringLiteral("held by another process") : QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_heldElsewhere = false;
    m_error.clear();
    return true;
}

bool FileLock::lock(int timeoutMs) {
    // A negative timeout gives a deadline that never expires, so the wait lasts until the lock is
    // taken.
    const QDeadlineTimer deadline(timeoutMs);
    while (!tryLock()) {
        // Only a lock held elsewhere is worth waiting for; a file that cannot be opened stays so.
        if (!m_heldElsewhere || deadline.hasExpired())
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

void FileLock::unlock() {
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing the only descriptor of the open releases the lock
    m_fd = -1;
}

void FileLock::setHolderText(const QString &text) {
    if (m_fd < 0)
        return;
    const QByteArray line = text.toUtf8() + '\n';
    // Truncating first keeps a shorter line from leaving the tail of a longer one behind.
    if (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, line.constData(), size_t(line.size()), 0) != line.size())
        m_error = QString::fromLocal8Bit(std::strerror(errno));
}

QString FileLock::holderText() const {
    // The file is opened separately, so a process that does not hold the lock can still read the
    // line.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(1024)).trimmed();
}
