#pragma once

#include "model/app_setting_model.h"
#include "service/pool_store.h"
#include "service/scan_settings_store.h"
#include "service/schedule_store.h"
#include "service/settings_sync.h"
#include "service/trigger_store.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class ScanIpDao;

// Owns the operator's farms, the current farm and the farms' segments (with their expanded addresses), and hands out
// the stores of the rest of the configuration: pool profiles, alert triggers, schedules and scan settings. Loads it
// all at start-up and writes every change to the settings store at once. A change that cannot be written
// (SettingsWriteError) throws, and the configuration in memory stays as it was, so what the program shows is what
// the file holds. Main thread only.
//
// The window, rigwell-cli and its daemon may work on one store at the same time. Every change is a
// read-modify-write under the store's lock (SettingsSync): what the others stored is read first (and announced by
// the signals of each store), the one change applies to it and is written before the lock goes.
class PlaceService : public QObject, private HeldSettings {
    Q_OBJECT
public:
    // scanIpDao holds the farms' expanded addresses; it may be null where no address is kept (then none is touched).
    explicit PlaceService(ScanIpDao *scanIpDao, QObject *parent = nullptr);
    // The registered service, or nullptr before start-up registered it.
    static PlaceService *to();

    // Loads the configuration (a first start writes the defaults), announces it, then registers the service.
    // Throws SettingsFormatError when a stored value cannot be read.
    void init();
    // Follows changes that other processes make to the store (a file watch): the configuration is read again
    // and each store's signals tell what changed. The window and the daemon call it once started.
    void followStoreChanges();
    // Reads the store again now and announces what another process changed (the file watch calls it).
    void reloadFromStore();

    // --- the other stores ---
    PoolStore &pools() { return m_pools; }
    TriggerStore &triggers() { return m_triggers; }
    ScheduleStore &schedules() { return m_schedules; }
    ScanSettingsStore &scan() { return m_scan; }

    // --- the settings document ---
    // As it would be saved now (the usage mode, the farms, the current farm, the segments).
    AppSettingModel appSetting() const;
    // The compact layout's usage mode, kept in the same document: 0 offline, 1 online.
    int usageModel() const { return m_farms.usage; }
    void changeUsageMode(int mode);

    // --- farms and the current farm --- (copies: every change replaces them)
    QList<Place> placeList() const { return m_farms.places; }
    QMap<QString, NetworkSegment> networkSegmentMap() const { return m_farms.segments; }
    std::optional<Place> currentPlace() const { return m_farms.current; }
    QString currentPlaceId() const;   // empty when there is no current farm
    QString currentPlaceName() const; // empty when there is no current farm
    // Throws std::invalid_argument when no farm has that id.
    void changeCurrentPlace(const QString &placeId);
    void doAddPlace(const Place &place);
    // Removes the farm, its segments, its triggers, its schedules (their jobs stop) and its stored addresses.
    // Throws DbError after saving when the addresses could not be deleted.
    void doDelPlace(const Place &place);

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

signals:
    void usageModeChanged(int mode);
    void placesChanged(); // farm list or current farm
    // The farm that is current now (empty: none), whoever changed it; its segments are the ones shown.
    void currentPlaceChanged(const QString &placeId);
    void segmentsChanged(); // any farm's segments

private:
    // The settings document as held, with its text as last read or written here.
    struct Farms {
        QString documentText;
        int usage = 0;
        std::optional<Place> current;
        QList<Place> places;
        QMap<QString, NetworkSegment> segments;
        QList<CustomField> fields;
    };

    int readStore() override;
    void announce(int changes) override;
    void take(const AppSettingModel &document);
    void writeDocument();
    QString resolvePlaceId(const QString &placeId) const;
    Segment *findSegment(const QString &placeId, const QString &segment);

    ScanIpDao *m_scanIpDao;
    SettingsSync m_sync;
    Farms m_farms;
    QString m_announcedPlaceId; // the current farm as last announced
    PoolStore m_pools;
    TriggerStore m_triggers;
    ScheduleStore m_schedules;
    ScanSettingsStore m_scan;
};
