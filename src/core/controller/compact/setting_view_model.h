#pragma once

#include "model/network_segment.h"
#include "model/place.h"
#include "port/home_services.h"

#include <QObject>
#include <QStringList>
#include <optional>

class PcHomeController;

// The narrow layout's settings: usage mode, farms, the current farm's segments and the scan. The farms, segments and
// usage mode live in the process's one PlaceService, so both layouts always show and write the same settings
// document; the scan is the home controller's, the one the wide layout runs. Regions: "settingPageCurrentPlace",
// "selectPlaceRadio", "NetworkSegmentList".
class SettingViewModel : public QObject {
    Q_OBJECT
public:
    SettingViewModel(const HomeServices &services, PcHomeController &home, QObject *parent = nullptr);

    int usageModel() const;
    std::optional<Place> currentPlace() const;
    QList<Place> placeList() const;
    bool isScanning() const;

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

    // "开始扫描": the home controller's scan of the current farm, once its enabled segments hold addresses.
    void startScan();

signals:
    void regionChanged(const QString &region);

private:
    // Whether the current farm's enabled segments hold stored addresses; nothing is emptied before there is
    // something to scan.
    bool hasAddressesToScan() const;
    void notify(std::initializer_list<QLatin1String> regions);

    PlaceService *m_place;
    ScanIpDao *m_scanIpDao; // the "IP数量" counts: no controller keeps them
    UiPort *m_ui;
    PcHomeController &m_home;
};
