#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

class MinerJson;

// The Tessel version reply: X(field, member) in declared order.
#define RIGWELL_MACHINE_VERSION_FIELDS(X)                                                                              \
    X(cgMiner, "CGMiner")                                                                                              \
    X(api, "API")                                                                                                      \
    X(stm8, "STM8")                                                                                                    \
    X(prod, "PROD")                                                                                                    \
    X(model, "MODEL")                                                                                                  \
    X(hwtype, "HWTYPE")                                                                                                \
    X(swtype, "SWTYPE")                                                                                                \
    X(version, "VERSION")                                                                                              \
    X(loader, "LOADER")                                                                                                \
    X(dna, "DNA")                                                                                                      \
    X(mac, "MAC")                                                                                                      \
    X(upapi, "UPAPI")

// The first element of the "VERSION" list of a Tessel miner's version reply.
// A member that is absent or null leaves its field absent.
struct MachineVersionModel {
#define RIGWELL_DECLARE_VERSION_FIELD(field, member) std::optional<QString> field;
    RIGWELL_MACHINE_VERSION_FIELDS(RIGWELL_DECLARE_VERSION_FIELD)
#undef RIGWELL_DECLARE_VERSION_FIELD

    static MachineVersionModel fromJson(const QJsonObject &json);
    static MachineVersionModel fromMinerJson(const MinerJson &object);
    // Reads a whole version reply; throws std::invalid_argument when it is not JSON or has no
    // "VERSION" list with an object as its first element.
    static MachineVersionModel fromReply(const QString &reply);

    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const MachineVersionModel &other) const = default;
};
