#pragma once

#include <QString>

// The two families of miners the program manages, told apart by the record's machineType: the maker's own
// Tessel miners and Antminer units. Every scan asks each address both ways; the family that answers makes the
// record.
enum class MinerFamily { Tessel, Antminer };

namespace MinerFamilies {

// The machineType texts stored in the records (and keys of the translation table).
inline QString machineTypeText(MinerFamily family) {
    return family == MinerFamily::Antminer ? QStringLiteral("蚂蚁矿机") : QStringLiteral("Tessel");
}

// A record is an Antminer when its machineType holds the Antminer text; anything else is a Tessel miner.
inline MinerFamily familyOf(const QString &machineType) {
    return machineType.contains(machineTypeText(MinerFamily::Antminer)) ? MinerFamily::Antminer : MinerFamily::Tessel;
}

} // namespace MinerFamilies
