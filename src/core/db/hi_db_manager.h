#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Opens a database file once per process and holds its single connection (main thread only).
class HiDBManager {
public:
    // The manager of <name>.db in the per-user data place, opened on first request.
    // Throws DbError when the file cannot be opened or is not an SQLite database; the file is left untouched.
    static HiDBManager *instance(const QString &name);
    // The manager of a database file at an explicit path (tests, tools). Throws like instance().
    static HiDBManager *openAt(const QString &path);
    // Closes every connection and forgets every manager; DAOs built on them must be gone first. Runs at exit,
    // and tests call it between cases.
    static void closeAll();

    // "machine_log_table" -> "machine_log_table.db"; a name already ending in ".db" is kept.
    static QString normaliseName(const QString &name);
    // Where instance(name) keeps its file: the per-user data folder joined with one backslash.
    static QString defaultPath(const QString &name);

    QString fileName() const { return m_fileName; }
    QString path() const { return m_path; }
    QSqlDatabase database() const;
    // Runs work inside one transaction: committed when it returns, rolled back when it throws (the error goes on).
    void inTransaction(const std::function<void()> &work);
    // Switches the file to the write-ahead log, for fast commits of many small transactions. Called once the
    // tables have accepted the file, so a foreign file is never changed by opening it.
    void useWriteAheadLog();

    HiDBManager(const HiDBManager &) = delete;
    HiDBManager &operator=(const HiDBManager &) = delete;

private:
    HiDBManager(const QString &fileName, const QString &path);
    ~HiDBManager() = default;
    void init();

    QString m_fileName;
    QString m_path;
    QString m_connectionName;
};
