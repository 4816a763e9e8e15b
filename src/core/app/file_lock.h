#pragma once

#include <QString>

// An exclusive lock that the processes of one user share through a file (flock). At most one open holds it at a
// time, also two opens in one process; the system gives it up when its holder ends, however it ends, so a lock is
// never left behind by a crash. The file stays; while held it may carry a line saying who holds it. Not inherited
// by programs this process starts.
class FileLock {
public:
    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock when it is free, without waiting. False when another holds it or the file cannot be opened
    // (errorString() then says why).
    bool tryLock();
    // Waits up to timeoutMs for the lock.
    bool lock(int timeoutMs);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    // The last tryLock or lock failed because another open holds the lock.
    bool heldElsewhere() const { return m_heldElsewhere; }

    // While held: the line saying who holds it, for those who find it taken.
    void setHolderText(const QString &text);
    // The line the holder wrote; empty when none is there.
    QString holderText() const;

    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_heldElsewhere = false;
    QString m_error;
};
