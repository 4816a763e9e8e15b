/*
 * Converts pool profiles between JSON and PoolModel. Every member is read as optional text, so a
 * number or any other non-string value leaves the member absent. toJson writes all seven keys,
 * with null for the absent ones; only toString hides the password.
 */
#include "pool_model.h"

#include "app/secret_box.h"
#include "optional_text.h"

namespace {

std::optional<QString> text(const QJsonObject &json, const char *name) {
    return optionalJsonText(json.value(QLatin1String(name)));
}

} // namespace

PoolModel PoolModel::fromJson(const QJsonObject &json) {
    // The braces fill the members in declaration order (id, name, worker, pool1, pool2, pool3,
    // password), so reordering the struct would silently swap values.
    return {text(json, "id"),    text(json, "name"),  text(json, "worker"),  text(json, "pool1"),
            text(json, "pool2"), text(json, "pool3"), text(json, "password")};
}

QJsonObject PoolModel::toJson() const {
    return {{QStringLiteral("id"), optionalJson(id)},
            {QStringLiteral("name"), optionalJson(name)},
            {QStringLiteral("worker"), optionalJson(worker)},
            {QStringLiteral("pool1"), optionalJson(pool1)},
            {QStringLiteral("pool2"), optionalJson(pool2)},
            {QStringLiteral("pool3"), optionalJson(pool3)},
            {QStringLiteral("password"), optionalJson(password)}};
}

QString PoolModel::toString() const {
    // A present password is masked through SecretBox, and an absent one shows "null".
    const QString shownPassword = password ? SecretBox::mask(*password) : QStringLiteral("null");
    return QStringLiteral("PoolModel{id: %1, name: %2, worker: %3, pool1: %4, pool2: %5, pool3: %6, password: %7}")
        .arg(optionalLogText(id), optionalLogText(name), optionalLogText(worker), optionalLogText(pool1),
             optionalLogText(pool2), optionalLogText(pool3), shownPassword);
}
