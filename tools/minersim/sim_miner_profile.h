#pragma once

#include "sim_farm.h"

#include <QList>
#include <QString>

// What a simulated miner is and reads while it works: fixed when the farm is made,
// derived only from the farm's seed and the miner's position, so the same seed gives the same farm.
struct SimMinerProfile {
    SimMinerKind kind = SimMinerKind::Tessel;
    QString dna; // Tessel: 16 hex digits; Antminer: the first chain's serial
    QString mac;
    QString model;    // "TS1246", "Antminer S19 Pro", ...
    QString cpu;      // "K210" on ordinary boards, "Q905" on Q905 boards, empty on Antminer
    QString firmware; // Tessel: the Ver text ("1246-87-23060701_4ec6bb0_61407fa"); Antminer: miner_version
    int ambientTemp = 25;
    QList<int> fans;             // rpm
    QList<QList<int>> chipTemps; // per hash board / chain
    QStringList chainSerials;    // Antminer
    double rateIdeal = 0;        // GH/s
    double rate5s = 0;
    double rateAvg = 0;
    int memFree = 0;
    int ping = 0;
    int frequency = 0; // MHz
    int acceptedBase = 0;
    QList<SimPoolSlot> pools;
};

// Miner `index` of a farm with `seed`; `address` only shapes the worker names of the initial pools.
SimMinerProfile makeSimMinerProfile(SimMinerKind kind, quint32 seed, int index, const QString &address);

// The Ver text with its build date replaced by an upgrade's "YYMMDDnn" stamp.
QString simFirmwareWithStamp(const QString &firmware, const QString &stamp);
