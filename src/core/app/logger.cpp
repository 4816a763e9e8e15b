#include "logger.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(loggerCategory, "Logger", QtWarningMsg)

void Logger::log(const QString &message) {
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    qCDebug(loggerCategory).noquote() << "[" + time + "] " + message;
    writeLogToFile(time, message);
}

void Logger::writeLogToFile(const QString &time, const QString &message) {
    const QByteArray line = ("[" + time + "] " + message + "\n").toUtf8();
    // O_APPEND makes each entry one atomic append even when workers log at the same time.
    const int fd = ::open("./log_file1.txt", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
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
