#include "logger.h"

#include "control_text.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(loggerCategory, "Logger", QtWarningMsg)

namespace {

constexpr char kLogFile[] = "./log_file1.txt";
constexpr char kPreviousLogFile[] = "./log_file1.txt.1";
std::atomic<qint64> g_rollOverBytes{Logger::defaultRollOverBytes};
std::mutex g_writing; // one entry at a time, so none lands in a file that has just rolled over

int openLog() {
    return ::open(kLogFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

// When the file has reached the limit it becomes the previous file (replacing the one before) and a new file
// starts, so an unattended farm computer keeps at most two files' worth of log. Called under g_writing.
int rollOverIfFull(int fd, qsizetype lineBytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size == 0 || info.st_size + lineBytes <= g_rollOverBytes.load())
        return fd;
    ::rename(kLogFile, kPreviousLogFile);
    ::close(fd);
    return openLog();
}

} // namespace

void Logger::log(const QString &message) {
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // One entry is one line, whatever the message carries (miner replies may hold line breaks or escapes).
    const QString line = ControlText::escaped(message);
    qCDebug(loggerCategory).noquote() << "[" + time + "] " + line;
    writeLogToFile(time, line);
}

void Logger::setRollOverBytes(qint64 bytes) {
    g_rollOverBytes.store(bytes > 0 ? bytes : defaultRollOverBytes);
}

void Logger::writeLogToFile(const QString &time, const QString &message) {
    const QByteArray line = ("[" + time + "] " + message + "\n").toUtf8();
    // O_APPEND keeps each entry one append also beside another process writing the same file.
    std::lock_guard lock(g_writing);
    int fd = openLog();
    if (fd >= 0)
        fd = rollOverIfFull(fd, line.size());
    if (fd < 0)
        return; // a log that cannot be written must never stop the operation that logs
    const char *data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written <= 0)
            break;
        data += written;
        left -= written;
    }
    ::close(fd);
}
