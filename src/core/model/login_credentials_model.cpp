/*
 * Moves a login-credentials row between its struct and JSON, and prints it for logs with the
 * password masked; the JSON form keeps the password in plain text.
 */
#include "login_credentials_model.h"

#include "app/secret_box.h"
#include "optional_text.h"

LoginCredentialsModel LoginCredentialsModel::fromJson(const QJsonObject &json) {
    LoginCredentialsModel m;
    // id is read through a double and truncated to qint64, and it is kept only when the member is
    // a number.
    if (const QJsonValue id = json.value(QLatin1String("id")); id.isDouble())
        m.id = qint64(id.toDouble());
    m.machineType = optionalJsonText(json.value(QLatin1String("machineType")));
    m.username = optionalJsonText(json.value(QLatin1String("username")));
    m.password = optionalJsonText(json.value(QLatin1String("password")));
    return m;
}

QJsonObject LoginCredentialsModel::toJson() const {
    return {{QStringLiteral("id"), optionalJson(id)},
            {QStringLiteral("machineType"), optionalJson(machineType)},
            {QStringLiteral("username"), optionalJson(username)},
            {QStringLiteral("password"), optionalJson(password)}};
}

QString LoginCredentialsModel::toString() const {
    // An absent password prints as null; a present one goes through SecretBox::mask, even when it
    // is empty.
    const QString shownPassword = password ? SecretBox::mask(*password) : QStringLiteral("null");
    return QStringLiteral("LoginCredentialsModel{id: %1, machineType: %2, username: %3, password: %4}")
        .arg(optionalLogText(id), optionalLogText(machineType), optionalLogText(username), shownPassword);
}
