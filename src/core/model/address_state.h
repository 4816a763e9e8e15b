#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

// What one scanned address answered in the last scan.
enum class AddressState {
    Tessel,   // a Tessel miner's status reply
    Antminer, // an Antminer unit's status reply
    Unknown,  // something answered, but neither family's reply (also a reply past the size cap)
    Refused,  // the connection was refused
    Silent,   // no answer at all within the time-outs
};

namespace AddressStates {

// "tessel", "antminer", "unknown", "refused", "silent": the names stored and printed.
QString name(AddressState state);
std::optional<AddressState> fromName(const QString &name);
inline constexpr int count = 5;

} // namespace AddressStates

// A machine as the census compares it: by its chip id when it has one, else by its address; with the last values
// its record held, which are all the operator has of a machine that went missing.
struct KnownMachine {
    KnownMachine() = default;
    KnownMachine(QString address, QString chipId, QString model)
        : ip(std::move(address)), dna(std::move(chipId)), type(std::move(model)) {}

    QString ip;
    QString dna;
    QString type;
    QString machineType;            // the family as stored ("蚂蚁矿机" for an Antminer unit)
    QString worker;                 // pool worker name
    QString ghsspd;                 // hash rate in TH/s, as stored
    QString tmax;                   // highest temperature, in Celsius as stored
    std::optional<qint64> updateAt; // when it last answered, milliseconds since the epoch
    QString newDna;                 // a replaced board: the chip id that answers at its address now
    bool operator==(const KnownMachine &other) const = default;
};

struct ScanCensusSummary {
    std::array<int, AddressStates::count> counts{}; // by AddressState
    QList<KnownMachine> missing;                    // seen by the previous scan, not by this one
    // Seen by the previous scan, and its address answers now with a chip id the previous scan did not know: the
    // board was swapped, the machine is not missing.
    QList<KnownMachine> replaced;

    int count(AddressState state) const { return counts[size_t(state)]; }
    int miners() const { return count(AddressState::Tessel) + count(AddressState::Antminer); }
};
