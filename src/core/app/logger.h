#pragma once

#include <QString>

// The program's one diagnostic channel: "./log_file1.txt" in the working directory,
// one time-stamped entry per call, appended whole so threads interleave line by line.
// Control characters in a message are escaped, so an entry is always one line. A file that reaches
// 100 MB becomes "./log_file1.txt.1" (replacing the one before) and a new file starts.
class Logger {
public:
    static constexpr qint64 defaultRollOverBytes = 100LL * 1024 * 1024;

    static void log(const QString &message);
    static void writeLogToFile(const QString &time, const QString &message);
    // The size at which the file rolls over; 0 or less restores 100 MB. For tests.
    static void setRollOverBytes(qint64 bytes);
};
