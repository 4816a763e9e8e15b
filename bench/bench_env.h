#pragma once

// Small helpers the benchmark programs share: an isolated home, a monotonic stopwatch and the output line.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace bench {

// Everything a benchmark writes (settings, databases, key file, log) stays in a temporary home that is removed
// at exit. Construct it before the application object, which reads these variables.
class IsolatedHome {
public:
    IsolatedHome() {
        for (const char *sub : {"home", "config", "data", "runtime", "work"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        // Qt wants the runtime folder private to the user.
        QFile::setPermissions(m_dir.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", (m_dir.path() + "/runtime").toUtf8());
        qputenv("HOME", (m_dir.path() + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
        QDir::setCurrent(m_dir.path() + "/work");
    }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// One figure per line: "name value unit".
inline void print(const char *name, double value, const char *unit, int decimals = 2) {
    std::printf("%s %.*f %s\n", name, decimals, value, unit);
    std::fflush(stdout);
}

inline double secondsOf(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}
inline double millisecondsOf(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lifts the soft open-file limit to at least `wanted` (up to the hard limit); returns the soft limit now in force.
inline qint64 raiseOpenFileLimit(qint64 wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (qint64(limit.rlim_cur) < wanted) {
        const rlim_t target = limit.rlim_max == RLIM_INFINITY ? rlim_t(wanted) : qMin(rlim_t(wanted), limit.rlim_max);
        limit.rlim_cur = target;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return qint64(limit.rlim_cur);
}

} // namespace bench
