#pragma once

// How many workers a scan or a batch runs and how much it keeps in flight: one value, read from the settings by the
// controller that starts the work and handed to it, so the engine reads no setting of its own.
struct ScanSettings {
    static constexpr int defaultThreadCount = 30;
    static constexpr int defaultInFlightAddresses = 4096;

    // Parallel scan and command workers, within [1, 1000].
    int threadCount = defaultThreadCount;
    // Addresses a scan (and machines a batch) keeps in flight at once over all its workers, within [1, 65536].
    int inFlightAddresses = defaultInFlightAddresses;
    // Seconds between a worker's reboot or wake commands.
    double threadDelay = 0.2;

    bool operator==(const ScanSettings &other) const = default;
};
