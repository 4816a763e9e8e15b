#include "hi_db_manager.h"

#include "app/logger.h"
#include "app/private_files.h"
#include "app/thread_guard.h"
#include "db_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>

namespace {

// Managers by file name (instance) or by path (openAt). Main thread only, never shrinks in the program;
// the managers and their connections end with the application object.
QHash<QString, HiDBManager *> &registry() {
    static QHash<QString, HiDBManager *> managers;
    static const bool closedAtExit = (qAddPostRoutine(HiDBManager::closeAll), true);
    Q_UNUSED(closedAtExit);
    return managers;
}

// SQLite opens lazily: reading the header right away reports a foreign or damaged file before anything is
// written, instead of at the first statement. Returns the driver's error text, empty when the file is usable.
QString readHeader(QSqlDatabase &db) {
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("PRAGMA schema_version")) && probe.next())
        return {};
    return probe.lastError().text();
}

int readUserVersion(QSqlDatabase &db) {
    QSqlQuery version(db);
    return version.exec(QStringLiteral("PRAGMA user_version")) && version.next() ? version.value(0).toInt() : 0;
}

// A scan stores its results in transactions of 100 rows; with the default rollback journal every commit waits
// for several disk flushes. The write-ahead log with NORMAL sync flushes at checkpoints instead: the file stays
// consistent, and only the last commits before a power cut can be lost (the machine rows are rebuilt every scan).
// A file that refuses the switch (read-only) keeps its journal mode; that costs speed only.
void switchToWriteAheadLog(QSqlDatabase db) {
    QSqlQuery journal(db);
    if (journal.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && journal.next() &&
        journal.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
        journal.finish();
        QSqlQuery sync(db);
        sync.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        return;
    }
    Logger::log(QStringLiteral("数据库未使用 WAL 日志模式, 继续使用默认模式: ") + journal.lastError().text());
}

} // namespace

QString HiDBManager::normaliseName(const QString &name) {
    return name.endsWith(QLatin1String(".db")) ? name : name + QStringLiteral(".db");
}

QString HiDBManager::defaultPath(const QString &name) {
    // Joined with a backslash on every platform: on Linux the file sits next to the data folder, named
    // "<folder>\machine_log_table.db". Existing installations keep their database there.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('\\') + normaliseName(name);
}

HiDBManager *HiDBManager::instance(const QString &name) {
    const QString fileName = normaliseName(name);
    if (HiDBManager *existing = registry().value(fileName))
        return existing;
    auto *manager = new HiDBManager(fileName, defaultPath(name));
    try {
        manager->init();
    } catch (...) {
        delete manager; // a failed open is not kept, so a later call tries again
        throw;
    }
    registry().insert(fileName, manager);
    return manager;
}

HiDBManager *HiDBManager::openAt(const QString &path) {
    const QString key = QFileInfo(path).absoluteFilePath();
    if (HiDBManager *existing = registry().value(key))
        return existing;
    auto *manager = new HiDBManager(QFileInfo(path).fileName(), key);
    try {
        manager->init();
    } catch (...) {
        delete manager;
        throw;
    }
    registry().insert(key, manager);
    return manager;
}

void HiDBManager::closeAll() {
    for (HiDBManager *manager : std::as_const(registry())) {
        const QString connection = manager->m_connectionName;
        {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        delete manager;
    }
    registry().clear();
}

HiDBManager::HiDBManager(const QString &fileName, const QString &path)
    : m_fileName(fileName), m_path(path), m_connectionName(QStringLiteral("rigwell:") + path) {}

QSqlDatabase HiDBManager::database() const {
    ThreadGuard::requireMainThread("the machine database");
    return QSqlDatabase::database(m_connectionName, false);
}

void HiDBManager::init() {
    // A missing parent folder would make a first start fail; creating it never touches an existing file. The file
    // holds the farm's machines and logins: a new one is made 0600 (its journal files take its mode) whatever the
    // umask.
    PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath());
    const bool created = PrivateFiles::createFile(m_path);

    QString failure;
    int userVersion = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        failure = db.open() ? readHeader(db) : db.lastError().text();
        if (failure.isEmpty()) {
            userVersion = readUserVersion(db);
        } else {
            db.close();
        }
    }
    if (!failure.isEmpty()) {
        QSqlDatabase::removeDatabase(m_connectionName);
        if (created)
            QFile::remove(m_path); // only the empty file made above
        const QString message = QStringLiteral("无法打开数据库文件: ") + m_path + QStringLiteral(" - ") + failure;
        Logger::log(message);
        throw DbError(message);
    }
    PrivateFiles::keepToOwner(m_path); // a file an older start left readable to others
    Logger::log(QStringLiteral("当前操作系统: [") + QSysInfo::kernelType() +
                QStringLiteral("] 数据库初始化完毕: db var ") + QString::number(userVersion) +
                QStringLiteral(" path = ") + m_path);
}

void HiDBManager::useWriteAheadLog() {
    switchToWriteAheadLog(database());
}

void HiDBManager::inTransaction(const std::function<void()> &work) {
    QSqlDatabase db = database();
    if (!db.transaction())
        throw DbError(QStringLiteral("无法开始事务: ") + db.lastError().text());
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        throw DbError(QStringLiteral("无法提交事务: ") + error);
    }
}
