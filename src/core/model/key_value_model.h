#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

// A text key with a value of any kind: worker results (key = miner address), option lists
// (key = code, value = translation key) and running schedule jobs.
struct KeyValueModel {
    QString key;
    QVariant value;

    static KeyValueModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const KeyValueModel &other) const = default;
};
