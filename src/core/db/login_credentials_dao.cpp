/*
 * Stores login credentials per machine type in one table and reads them back. Every statement runs
 * on the manager's single connection through the Sql helpers, so driver failures surface as
 * DbError. Passwords pass through SecretBox: sealed in saveLoginCredentials and opened in readRow.
 * Other fields map between NULL columns and absent optionals in both directions.
 */
#include "login_credentials_dao.h"

#include "app/logger.h"
#include "app/secret_box.h"
#include "db_error.h"
#include "hi_db_manager.h"
#include "table_name.h"

namespace {

// Columns are read by name, and a NULL column leaves its field absent rather than empty.
LoginCredentialsModel readRow(const QSqlQuery &query) {
    LoginCredentialsModel m;
    const auto text = [&](const char *name) {
        const QVariant v = query.value(QLatin1String(name));
        return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
    };
    if (const QVariant id = query.value(QStringLiteral("id")); !id.isNull())
        m.id = id.toLongLong();
    m.machineType = text("machineType");
    m.username = text("username");
    // Sealed values are opened; plain values written by older versions come back as they are.
    if (const std::optional<QString> stored = text("password"))
        m.password = SecretBox::open(*stored);
    return m;
}

QList<LoginCredentialsModel> readAll(QSqlQuery &query) {
    QList<LoginCredentialsModel> list;
    while (query.next())
        list << readRow(query);
    return list;
}

// An absent value binds as a null QVariant, so the column is stored as NULL.
QVariant bindable(const std::optional<QString> &v) {
    return v ? QVariant(*v) : QVariant();
}

} // namespace

// Creates the table and its machineType index when missing. A failing statement throws DbError
// from the constructor, leaving no DAO.
LoginCredentialsDao::LoginCredentialsDao(HiDBManager *manager) : m_manager(manager) {
    QSqlQuery query(m_manager->database());
    Sql::exec(query, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + TableName::loginCredentials +
                         QStringLiteral(" (id integer primary key autoincrement, machineType text, username text, "
                                        "password text)"));
    Sql::exec(query, QStringLiteral("CREATE INDEX IF NOT EXISTS tb_login_credentials_machineType_idx ON ") +
                         TableName::loginCredentials + QStringLiteral(" (machineType)"));
}

QList<LoginCredentialsModel> LoginCredentialsDao::getLoginCredentialsList() {
    // The newest 20 rows by descending id; the query has no paging beyond that first block.
    const QString sql = QStringLiteral("SELECT * FROM ") + TableName::loginCredentials +
                        QStringLiteral(" ORDER BY id DESC LIMIT 20 OFFSET 0");
    Logger::log(QStringLiteral("getLoginCredentialsList 准备执行的SQL: ") + sql);
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::exec(query, sql);
    return readAll(query);
}

LoginCredentialsModel LoginCredentialsDao::getLoginCredentials(const QString &machineType) {
    const QString sql = QStringLiteral("SELECT * FROM ") + TableName::loginCredentials +
                        QStringLiteral(" WHERE machineType = ? ORDER BY id ASC LIMIT 1");
    Logger::log(QStringLiteral("getLoginCredentials 准备执行的SQL: ") + sql);
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, sql);
    query.bindValue(0, machineType);
    Sql::exec(query);
    const QList<LoginCredentialsModel> rows = readAll(query);
    // The statement's LIMIT 1 yields at most one row: the oldest of that machine type by id.
    return rows.isEmpty() ? LoginCredentialsModel{} : rows.first();
}

qint64 LoginCredentialsDao::saveLoginCredentials(const LoginCredentialsModel &model) {
    // An absent password stays a null QVariant, so it is stored as NULL and no sealing is
    // attempted.
    QVariant password;
    if (model.password) {
        // Without a key the password cannot be protected: SecretKeyError, and nothing is stored.
        password = SecretBox::seal(*model.password);
    }
    QSqlQuery query(m_manager->database());
    Sql::prepare(query, QStringLiteral("INSERT INTO ") + TableName::loginCredentials +
                            QStringLiteral(" (id, machineType, username, password) VALUES (?, ?, ?, ?)"));
    // An absent id binds NULL, so SQLite assigns the next autoincrement id. An id that already
    // exists fails the plain INSERT, and Sql::exec throws.
    query.bindValue(0, model.id ? QVariant(*model.id) : QVariant());
    query.bindValue(1, bindable(model.machineType));
    query.bindValue(2, bindable(model.username));
    query.bindValue(3, password);
    Sql::exec(query);
    const qint64 id = query.lastInsertId().toLongLong();
    Logger::log(QStringLiteral("保存 LoginCredentials 成功, id: [") + QString::number(id) + QStringLiteral("]"));
    return id;
}

int LoginCredentialsDao::delLoginCredentials(const QString &machineType) {
    const QString condition = QStringLiteral("machineType = ?");
    QSqlQuery query(m_manager->database());
    Sql::prepare(query,
                 QStringLiteral("DELETE FROM ") + TableName::loginCredentials + QStringLiteral(" WHERE ") + condition);
    query.bindValue(0, machineType);
    Sql::exec(query);
    // Zero when no row has that machine type; the delete itself still succeeds.
    const int deleted = query.numRowsAffected();
    Logger::log(QStringLiteral("删除 LoginCredentials 成功, 数量: [") + QString::number(deleted) +
                QStringLiteral("] 条件  [") + condition + QStringLiteral(" : ") + machineType + QStringLiteral("]"));
    return deleted;
}
