#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <stdexcept>

// A database file that cannot be opened or a statement that fails. The message names the
// statement or the file and carries the driver's error text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &reason = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_reason(reason.isEmpty() ? message : reason) {
    }
    QString message() const { return m_message; }
    // What went wrong without the statement: the text for the person (the message, with the statement, is for the
    // log).
    QString reason() const { return m_reason; }

    static DbError fromQuery(const QSqlQuery &query, const QString &sql) {
        return DbError(QStringLiteral("SQL 执行失败: [") + sql + QStringLiteral("] ") + query.lastError().text(),
                       query.lastError().databaseText().isEmpty() ? query.lastError().text()
                                                                  : query.lastError().databaseText());
    }

private:
    QString m_message;
    QString m_reason;
};

// Statement helpers that turn a driver failure into a DbError instead of a false nobody checks.
namespace Sql {

inline void prepare(QSqlQuery &query, const QString &sql) {
    if (!query.prepare(sql))
        throw DbError::fromQuery(query, sql);
}

// Runs the prepared statement with its bound values.
inline void exec(QSqlQuery &query) {
    if (!query.exec())
        throw DbError::fromQuery(query, query.lastQuery());
}

// Runs a statement that has no bound values.
inline void exec(QSqlQuery &query, const QString &sql) {
    if (!query.exec(sql))
        throw DbError::fromQuery(query, sql);
}

} // namespace Sql
