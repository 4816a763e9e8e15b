#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace rigwell::test {

// Gives a test or benchmark process a home, settings, data, runtime and working directory of its own, removed at
// exit, so nothing it writes (settings, databases, key file, log) touches the user's files or another process's.
// Construct it before the application object, which reads these variables.
class IsolatedEnvironment {
public:
    IsolatedEnvironment() {
        const QString base = m_dir.path();
        for (const char *sub : {"home", "config", "data", "runtime", "work"})
            QDir(base).mkpath(QString::fromLatin1(sub));
        // Qt wants the runtime folder private to the user.
        QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toUtf8());
        qputenv("HOME", (base + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (base + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
        QDir::setCurrent(base + "/work");
    }
    QString root() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace rigwell::test
