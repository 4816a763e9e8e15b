#pragma once

#include "sim_farm.h"
#include "sim_miner.h"

#include <QHash>
#include <memory>
#include <mutex>
#include <vector>

// The miners of one farm, shared by its event loops and the farm's callers; every access holds `mutex`.
class SimFarmCore {
public:
    explicit SimFarmCore(SimFarmOptions farmOptions) : options(std::move(farmOptions)) {}

    // Expands the segments and makes the miners: kinds and faults by the seed's draw.
    bool build(QString *error);

    const SimFarmOptions options;
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<SimMiner>> miners;
    QHash<QString, int> byAddress; // current address -> miner index
};
