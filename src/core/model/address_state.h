#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

// What one scanned address answered in the last scan.
enum class AddressState {
    Tessel,   // a Tessel miner's status reply
    Antminer, // an Antminer unit's status reply
    Unknown,  // something answered, but neither family's reply
    Refused,  // the connection was refused
    Silent,   // no answer at all within the time-outs
};

namespace AddressStates {

// "tessel", "antminer", "unknown", "refused", "silent": the names stored and printed.
QString name(AddressState state);
std::optional<AddressState> fromName(const QString &name);
inline constexpr int count = 5;

} // namespace AddressStates

// A machine as the census compares it: by its chip id when it has one, else by its address.
struct KnownMachine {
    QString ip;
    QString dna;
    QString type;
    bool operator==(const KnownMachine &other) const = default;
};

struct ScanCensusSummary {
    std::array<int, AddressStates::count> counts{}; // by AddressState
    QList<KnownMachine> missing;                    // seen by the previous scan, not by this one

    int count(AddressState state) const { return counts[size_t(state)]; }
    int miners() const { return count(AddressState::Tessel) + count(AddressState::Antminer); }
};
