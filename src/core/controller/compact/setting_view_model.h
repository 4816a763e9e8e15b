#pragma once

#include "engine/compact_scan_worker.h"
#include "model/network_segment.h"
#include "model/place.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <optional>

class HomeViewModel;
class MachineLogDao;
class PlaceService;
class ScanIpDao;
class UiPort;

// The narrow layout's settings: usage mode, farms, the current farm's segments and the simple scan. The farms,
// segments and usage mode live in the process's one PlaceService, so both layouts always show and write the same
// settings document. Regions: "settingPageCurrentPlace", "selectPlaceRadio", "NetworkSegmentList".
class SettingViewModel : public QObject {
    Q_OBJECT
public:
    SettingViewModel(PlaceService *place, ScanIpDao *scanIpDao, MachineLogDao *machineDao, HomeViewModel *home,
                     UiPort *ui, QObject *parent = nullptr);

    int usageModel() const;
    std::optional<Place> currentPlace() const;
    QList<Place> placeList() const;
    bool isScanning() const { return m_isScanning; }
    CompactScan &scanner() { return m_scan; }

    void changeUsageMode(int mode);

    // A farm of that name with a fresh dashless UUID; an empty (blank) name adds nothing.
    static Place newPlace(const QString &name);
    void addPlace(const Place &place);
    // "确认删除" first; on "确定" the farm, its segments and its stored addresses go behind the spinner.
    void requestDelPlace(const Place &place);
    void delPlace(const Place &place);
    void changeCurrentPlace(const QString &id);

    // The reason key a segment text is refused for ("请输入网段", "网段已存在", the syntax message), or absent.
    std::optional<QString> validateSegment(const QString &text) const;
    // Behind the spinner: the trimmed segment and its addresses are stored for the current farm. Absent on success,
    // else the reason key (also shown).
    std::optional<QString> addNetworkSegment(const QString &text);
    void requestDelNetworkSegment(const QString &text);
    void delNetworkSegment(const QString &text);
    void enableSegment(const QString &text, bool enabled);
    std::optional<NetworkSegment> getCurrentSegment() const;
    QStringList getCurrentEnableSegment() const;
    // Stored scan addresses of the segment for the current farm (the "IP数量" dialog).
    int addressCount(const QString &segment) const;
    // The "IP数量" message for a segment.
    void showAddressCount(const QString &segment);

    // "开始扫描".
    void startScan();

signals:
    void regionChanged(const QString &region);

private:
    void setScanning(bool scanning);
    void stopWithoutAddresses();
    void notify(std::initializer_list<QLatin1String> regions);

    PlaceService *m_place;
    ScanIpDao *m_scanIpDao;
    MachineLogDao *m_machineDao;
    HomeViewModel *m_home;
    UiPort *m_ui;
    CompactScan m_scan;
    bool m_isScanning = false;
};
