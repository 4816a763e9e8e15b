#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// One expanded address of a segment (a row of tb_ip_parse), and the per-machine work item
// handed to workers, which also carries the row's cpu, machineType, dna and type.
struct ScanIpModel {
    std::optional<qint64> id;
    std::optional<QString> placeId;
    std::optional<QString> ipSegment;
    std::optional<QString> ip;
    std::optional<int> port;
    std::optional<QString> targetIp;
    std::optional<QString> mask;
    std::optional<QString> gateway;
    // Not part of the JSON form.
    std::optional<QString> cpu;
    std::optional<QString> machineType;
    std::optional<QString> dna;
    std::optional<QString> type;

    static ScanIpModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ScanIpModel &other) const = default;
};

Q_DECLARE_METATYPE(ScanIpModel)
