#pragma once

#include <QString>
#include <stdexcept>

// A database file that cannot be opened or a statement that fails. The message names the
// statement or the file and carries the driver's error text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
