#pragma once

#include "port/home_services.h"
#include "service/place_service.h"
#include "service/service_bootstrap.h"
#include "sim_farm.h"

#include <memory>

// Shared set-up of the tests that scan a simulated farm: the services as the programs start them
// (without the connectivity probe), a few workers, and the farm on this test's loopback addresses
// added as a segment of the current farm.
namespace rigwell::test {

inline bool startServices(int workers = 4) {
    ServiceBootstrap bootstrap;
    bool ready = false;
    QObject::connect(&bootstrap, &ServiceBootstrap::ready, &bootstrap, [&] { ready = true; });
    bootstrap.start(false);
    if (ready)
        PlaceService::to()->scan().changeAutoScanThreadCount(workers);
    return ready;
}

// Starts the farm and adds each of its segments to the current farm. Empty on failure, with the reason.
inline std::unique_ptr<SimFarm> startFarm(const SimFarmOptions &options, QString *error) {
    auto farm = std::make_unique<SimFarm>(options);
    if (!farm->start(error))
        return nullptr;
    PlaceService *places = PlaceService::to();
    for (const QString &segment : options.segments) {
        if (const auto refused = places->addSegmentWithAddresses(*places->currentPlace(), segment, QString())) {
            *error = *refused;
            return nullptr;
        }
    }
    return farm;
}

} // namespace rigwell::test
