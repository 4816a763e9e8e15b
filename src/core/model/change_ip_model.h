#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One row of the change-IP grid: a selected machine, the place in which it was found lit, and the address it is to
// take.
struct ChangeIpModel {
    QString ip;
    std::optional<int> order; // absent until the machine is found lit
    QString led = QStringLiteral("off");
    std::optional<QString> targetIp;
    QString cpuType; // empty when the table row has none
    QString mask;
    QString gateway;

    static ChangeIpModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ChangeIpModel &other) const = default;
};
