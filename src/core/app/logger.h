#pragma once

#include <QString>

// The program's one diagnostic channel: "./log_file1.txt" in the working directory,
// one time-stamped entry per call, appended whole so threads interleave line by line.
class Logger {
public:
    static void log(const QString &message);
    static void writeLogToFile(const QString &time, const QString &message);
};
