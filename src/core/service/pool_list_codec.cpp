/*
 * Converts a pool profile to its stored and logged JSON forms and back. Only the password goes
 * through SecretBox: seal when storing, open when reading, mask for the log. A pool without a
 * password keeps its plain JSON form.
 */
#include "pool_list_codec.h"

#include "app/secret_box.h"

QJsonObject PoolListCodec::toStored(const PoolModel &pool) {
    QJsonObject json = pool.toJson();
    if (pool.password)
        json.insert(QStringLiteral("password"), SecretBox::seal(*pool.password));
    return json;
}

PoolModel PoolListCodec::fromStored(const QJsonObject &json) {
    PoolModel pool = PoolModel::fromJson(json);
    if (pool.password)
        pool.password = SecretBox::open(*pool.password);
    return pool;
}

QJsonObject PoolListCodec::toLog(const PoolModel &pool) {
    QJsonObject json = pool.toJson();
    if (pool.password)
        json.insert(QStringLiteral("password"), SecretBox::mask(*pool.password));
    return json;
}
