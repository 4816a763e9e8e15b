#pragma once

#include "app/app_settings.h"
#include "model/app_setting_model.h"
#include "model/pool_model.h"
#include "model/scan_settings.h"
#include "model/schedule_model.h"
#include "model/trigger_model.h"
#include "service/pool_list_codec.h"
#include "service/stored_list.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class QFileSystemWatcher;
class ScanIpDao;

// Runs the cron jobs of the sleep/wake schedules. The scheduler plugs in through
// PlaceService::setScheduleJobRunner; without one, schedules are kept as records only.
class ScheduleJobRunner {
public:
    virtual ~ScheduleJobRunner() = default;
    // Starts the job of a schedule; throws when its expression cannot be read.
    virtual void startJob(const ScheduleModel &schedule) = 0;
    // Stops the job of a schedule id so no further run starts; throws when no job runs under that id.
    virtual void stopJob(const QString &scheduleId) = 0;
    // Stops every job (another runner takes over, or its owner closes).
    virtual void stopAllJobs() {}
};

// Owns the operator's configuration: farms, the current farm, segments, pool profiles, alert triggers,
// schedules and the scan settings. Loads it at start-up and writes every change to the settings store at once.
// A change that cannot be written (SettingsWriteError, or a password that cannot be sealed) throws, and the
// configuration in memory stays as it was, so what the program shows is what the file holds. Main thread only.
//
// The window, rigwell-cli and its daemon may work on one store at the same time. Every change is a
// read-modify-write under the store's lock (SettingsEdit): what the others stored is read first (and announced by
// the signals below), the one change applies to it and is written before the lock goes, so no change is lost.
class PlaceService : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultThreadCount = AppSettings::defaultThreadCount;
    // Worker counts read or set are kept within [1, maximumThreadCount].
    static constexpr int maximumThreadCount = 1000;
    // Addresses a scan (and machines a batch command) keeps in flight at once, over all its workers; kept within
    // [1, maximumInFlightAddresses].
    static constexpr int defaultInFlightAddresses = AppSettings::defaultInFlightAddresses;
    static constexpr int maximumInFlightAddresses = 65536;

    // scanIpDao holds the farms' expanded addresses; it may be null where no address is kept (then none is touched).
    explicit PlaceService(ScanIpDao *scanIpDao, QObject *parent = nullptr);
    // The registered service, or nullptr before start-up registered it.
    static PlaceService *to();

    // The process-wide worker count that the scan and batch operations read (main thread).
    static int threadCount();
    static void setThreadCount(int count);
    // The process-wide scan window that the scan reads (main thread).
    static int inFlightAddresses();
    static void setInFlightAddresses(int count);

    // initSetting, then registers the service. Throws SettingsFormatError when a stored value cannot be read.
    void init();
    void initSetting();
    // Follows changes that other processes make to the store (a file watch): the configuration is read again
    // and the signals below tell what changed; the schedules' jobs follow theirs. The window and the daemon call
    // it once started.
    void followStoreChanges();
    // Reads the store again now and announces what another process changed (the file watch calls it).
    void reloadFromStore();
    // Plugs in the runner of the schedule jobs (null: none) and, once initialised, starts every stored schedule's
    // job on it. A runner that was plugged in before stops all its jobs.
    void setScheduleJobRunner(ScheduleJobRunner *runner);
    ScheduleJobRunner *scheduleJobRunner() const { return m_scheduleJobRunner; }

    // --- state ---
    // The settings document as it would be saved now (the usage mode, the lists, the current farm).
    AppSettingModel appSetting() const;
    // The compact layout's usage mode, kept in the same document: 0 offline, 1 online.
    int usageModel() const { return m_usageModel; }
    void changeUsageMode(int mode);
    const QList<Place> &placeList() const { return m_placeList; }
    const QMap<QString, NetworkSegment> &networkSegmentMap() const { return m_networkSegmentMap; }
    const QList<CustomField> &fieldList() const { return m_fieldList; }
    const QList<PoolModel> &poolList() const { return m_pools.items(); }
    const QList<TriggerModel> &triggerList() const { return m_triggers.items(); }
    const QList<ScheduleModel> &scheduleList() const { return m_schedules.items(); }
    // The schedule with that id as stored now, absent when it has been deleted.
    std::optional<ScheduleModel> scheduleById(const QString &id) const;
    bool enableScanLoop() const { return m_enableScanLoop; }
    const QList<int> &autoScanList() const { return m_autoScanList; }
    int autoScanSelectedValue() const { return m_autoScanSelectedValue; }
    const QList<int> &threadCountList() const { return m_threadCountList; }
    int threadCountSelectedValue() const { return m_threadCountSelectedValue; }
    double threadDelay() const { return m_threadDelay; }
    // The worker count, window and delay as set now: the value a scan or batch start is given.
    ScanSettings scanSettings() const { return {threadCount(), inFlightAddresses(), m_threadDelay}; }
    const QList<double> &threadDelayList() const { return m_threadDelayList; }

    // --- current farm ---
    std::optional<Place> currentPlace() const { return m_currentPlace; }
    QString currentPlaceId() const;   // empty when there is no current farm
    QString currentPlaceName() const; // empty when there is no current farm
    // Throws std::invalid_argument when no farm has that id.
    void changeCurrentPlace(const QString &placeId);

    // --- farms ---
    void doAddPlace(const Place &place);
    // Removes the farm, its segments, its triggers, its schedules (their jobs stop) and its stored addresses.
    // Throws DbError after saving when the addresses could not be deleted.
    void doDelPlace(const Place &place);
    // Writes the settings document again, as stored now.
    void saveSettingConfig();

    // --- segments --- (an empty placeId means the current farm)
    // Appends an enabled segment to the farm (no duplicate check, no addresses).
    void addNetworkSegment(const Place &place, const QString &segment, const QString &desc);
    // The settings screen's and the command line's way to add a segment: validates, expands, stores the addresses,
    // then adds the segment. Returns absent on success, else the message key of the reason ("网段已存在" for a text
    // the farm already has: deleting one copy would take the addresses of both); nothing is stored then.
    std::optional<QString> addSegmentWithAddresses(const Place &place, const QString &segment, const QString &desc);
    // Removes the first segment with exactly that text and every stored address of that text.
    void delNetworkSegment(const QString &placeId, const QString &segment);
    void enableSegment(const QString &placeId, const QString &segment, bool flag);
    QList<Segment> getSegmentListByPlaceId(const QString &placeId) const;
    QList<Segment> segmentList() const;
    std::optional<NetworkSegment> currentNetworkSegment() const;
    // The texts of the current farm's enabled segments, in list order (the scan's address filter).
    QStringList currentEnableSegment() const;

    // --- pools --- (passwords are sealed in the store and masked in the log)
    void addPool(const PoolModel &pool);
    void editPool(const PoolModel &pool);
    void delPool(const PoolModel &pool);

    // --- triggers ---
    void addTrigger(const TriggerModel &trigger);
    void delTrigger(const TriggerModel &trigger);
    void enableTrigger(const QString &id, bool flag);
    QList<TriggerModel> getTriggerListByPlaceId(const QString &placeId) const;
    QList<TriggerModel> currPlaceTriggerList() const;
    QList<TriggerModel> currPlaceEnableTriggerList() const;

    // --- schedules --- (records; jobs through the ScheduleJobRunner)
    // Stores the schedule, then starts its job. False when the job could not be started (the record stays stored,
    // the reason is logged).
    bool addSchedule(const ScheduleModel &schedule);
    void delSchedule(const QString &id);
    void enableSchedule(const QString &id, bool flag);
    QList<ScheduleModel> getScheduleListByPlaceId(const QString &placeId) const;
    QList<ScheduleModel> currPlaceScheduleList() const;

    // --- scan settings ---
    void changeAutoScan(int minutes);
    void changeAutoScanThreadCount(int count);
    void changeThreadDelay(double seconds);
    void updateScanLoop(bool flag);

signals:
    void usageModeChanged(int mode);
    void placesChanged();   // farm list or current farm
    void segmentsChanged(); // any farm's segments
    void poolListChanged();
    void triggerListChanged();
    void scheduleListChanged();
    void enableScanLoopChanged(bool enabled);
    void scanSettingsChanged(); // interval, worker count or delay

private:
    // What a look at the store found changed.
    enum Part {
        UsagePart = 1,
        PlacesPart = 2,
        SegmentsPart = 4,
        PoolsPart = 8,
        TriggersPart = 16,
        SchedulesPart = 32,
        LoopPart = 64,
        ScanPart = 128,
    };
    // The scan settings as stored (absent: not stored).
    struct StoredScan {
        std::optional<bool> loop;
        std::optional<qint64> interval;
        std::optional<qint64> threads;
        std::optional<qint64> inFlight;
        std::optional<QString> delay;
        bool operator==(const StoredScan &other) const = default;
    };

    // Runs one change of the configuration as a read-modify-write of the store under its lock; when it throws,
    // the configuration in memory is put back as it was before the change.
    void transact(const std::function<void()> &change);
    // Takes in what the store holds now, announces what others changed and lets the schedules' jobs follow.
    void catchUp();
    // Reads the store into memory; returns the parts that differ from what was held.
    int readStore();
    void followSchedules(const QList<ScheduleModel> &before);
    void writeDocument();
    static StoredScan storedScan();
    void applyScanSettings(bool atStart);
    QString resolvePlaceId(const QString &placeId) const;
    Segment *findSegment(const QString &placeId, const QString &segment);
    void loadScanSettings();
    void storeChangedScanSettings();
    void startScheduleJobs();
    void stopScheduleJob(const QString &id);

    ScanIpDao *m_scanIpDao;
    ScheduleJobRunner *m_scheduleJobRunner = nullptr;
    bool m_initialised = false;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_reloadDelay; // the writes of another change come in bursts: one reading after the last

    QString m_documentText; // the settings document's text as last read or written here
    StoredScan m_storedScan;

    int m_usageModel = 0;
    std::optional<Place> m_currentPlace;
    QList<Place> m_placeList;
    QMap<QString, NetworkSegment> m_networkSegmentMap;
    QList<CustomField> m_fieldList;
    StoredList<PoolModel, PoolListCodec> m_pools{CacheKey::poolSettingKey, "矿池配置数据: "};
    StoredList<TriggerModel> m_triggers{CacheKey::triggerSettingKey, "触发器配置数据: "};
    StoredList<ScheduleModel> m_schedules{CacheKey::scheduleSettingKey, "调度器配置数据: "};

    bool m_enableScanLoop = true; // until loaded
    QList<int> m_autoScanList{5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    int m_autoScanSelectedValue = 5;
    QList<int> m_threadCountList{8, 16, 20, 30, 50, 100};
    int m_threadCountSelectedValue = defaultThreadCount;
    double m_threadDelay = 0.2;
    QList<double> m_threadDelayList{0.2, 0.5, 1.0, 2.0, 3.0, 5.0};
};
