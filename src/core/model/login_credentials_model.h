#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The user name and password for a miner family's own web page (a row of tb_login_credentials).
// The password held here is plain; the DAO seals it at rest and toString masks it.
struct LoginCredentialsModel {
    std::optional<qint64> id;
    std::optional<QString> machineType; // "1" Tessel, "2" Antminer
    std::optional<QString> username;
    std::optional<QString> password;

    static LoginCredentialsModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // carries the plain password: never log it
    QString toString() const;   // the log form, password masked
    bool operator==(const LoginCredentialsModel &other) const = default;
};
