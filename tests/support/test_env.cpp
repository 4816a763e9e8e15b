#include "test_env.h"

#include <QDir>
#include <unistd.h>

namespace rigwell::test {

IsolatedEnvironment::IsolatedEnvironment() {
    const QString base = m_dir.path();
    for (const char *sub : {"home", "config", "data", "work"})
        QDir(base).mkpath(sub);
    qputenv("HOME", (base + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (base + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
    QDir::setCurrent(base + "/work");
}

QString loopbackBase() {
    // 127.<pid high>.<pid low> keeps concurrently running test programs on different addresses.
    const int pid = int(getpid());
    return QStringLiteral("127.%1.%2").arg((pid >> 8) % 250 + 2).arg(pid & 0xff);
}

} // namespace rigwell::test
