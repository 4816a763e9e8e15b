#pragma once

#include "model/pool_model.h"

#include <QJsonObject>

// Pool profiles in the store and in the log: the password sealed at rest (a plain one of older data is read
// unchanged) and masked in every log line.
struct PoolListCodec {
    static QJsonObject toStored(const PoolModel &pool);
    static PoolModel fromStored(const QJsonObject &json);
    static QJsonObject toLog(const PoolModel &pool);
};
