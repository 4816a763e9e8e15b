#pragma once

#include "model/scan_settings.h"
#include "service/settings_sync.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

// The scan settings: the auto-scan loop and its interval, the worker count, the scan window and the delay between a
// worker's commands. Their current value (scanSettings()) is what a controller hands to each scan or batch it
// starts. Hand-edited values out of range are used within range, with a log line, and left stored. Each change is
// stored at once under the store's lock; one that cannot be stored throws and is not kept.
class ScanSettingsStore : public QObject, public HeldSettings {
    Q_OBJECT
public:
    static constexpr int defaultThreadCount = ScanSettings::defaultThreadCount;
    // Worker counts read or set are kept within [1, maximumThreadCount].
    static constexpr int maximumThreadCount = 1000;
    // Addresses a scan (and machines a batch command) keeps in flight at once, over all its workers; kept within
    // [1, maximumInFlightAddresses].
    static constexpr int defaultInFlightAddresses = ScanSettings::defaultInFlightAddresses;
    static constexpr int maximumInFlightAddresses = 65536;

    explicit ScanSettingsStore(SettingsSync &sync, QObject *parent = nullptr);

    // Reads the stored settings at start; a first start stores the defaults of those that have one.
    void load();

    // The worker count, window and delay as set now: the value a scan or batch start is given.
    ScanSettings scanSettings() const { return m_held.settings; }
    bool enableScanLoop() const { return m_held.loop; }
    QList<int> autoScanList() const { return {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}; }
    int autoScanSelectedValue() const { return m_held.interval; }
    QList<int> threadCountList() const { return {8, 16, 20, 30, 50, 100}; }
    int threadCountSelectedValue() const { return m_held.settings.threadCount; }
    double threadDelay() const { return m_held.settings.threadDelay; }
    QList<double> threadDelayList() const { return {0.2, 0.5, 1.0, 2.0, 3.0, 5.0}; }

    void changeAutoScan(int minutes);
    // Kept within [1, maximumThreadCount].
    void changeAutoScanThreadCount(int count);
    // Kept within [1, maximumInFlightAddresses].
    void changeInFlightAddresses(int count);
    void changeThreadDelay(double seconds);
    void updateScanLoop(bool flag);

    int readStore() override;
    void announce(int changes) override;

signals:
    void enableScanLoopChanged(bool enabled);
    void scanSettingsChanged(); // interval, worker count, window or delay

private:
    // The settings as stored (absent: not stored).
    struct Stored {
        std::optional<bool> loop;
        std::optional<qint64> interval;
        std::optional<qint64> threads;
        std::optional<qint64> inFlight;
        std::optional<QString> delay;
        bool operator==(const Stored &other) const = default;
    };
    // What is held: the values in use and the stored form they were read from.
    struct Held {
        Stored stored;
        bool loop = false;
        int interval = 5;
        ScanSettings settings;
    };

    static Stored readStored();
    // The values in use for what is stored.
    void apply(bool atStart);
    void change(const std::function<void()> &write);

    SettingsSync &m_sync;
    Held m_held;
};
