#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// A pool profile used by the change-pool operation. The password is plain in memory;
// the farm configuration seals it when storing, and the text form always masks it.
struct PoolModel {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> worker;
    std::optional<QString> pool1;
    std::optional<QString> pool2;
    std::optional<QString> pool3;
    std::optional<QString> password;

    static PoolModel fromJson(const QJsonObject &json);
    // All seven members, null when absent; the password as held (plain).
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const PoolModel &other) const = default;
};
