/*
 * Serves the narrow layout's settings page. Farm, segment and usage-mode reads and writes go to
 * the shared PlaceService, and the scan goes to PcHomeController. Each write runs in a try block:
 * a thrown std::exception is logged, most write methods then show "请重试", and the write methods
 * redraw their regions whether the write succeeded or not. The constructor also redraws on
 * PlaceService and scanner signals, so changes made from the other layout reach this page.
 * Deletions go through a confirm dialog whose callback calls the matching del method. Slow writes
 * sit between showLoading and dismissLoading.
 */
#include "setting_view_model.h"

#include "app/logger.h"
#include "controller/pc_home_controller.h"
#include "db/scan_ip_dao.h"
#include "engine/scan_coordinator.h"
#include "miner/parse_ip_utils.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

#include <QUuid>
#include <exception>

namespace {

// The message startScan shows when no enabled segment holds addresses.
const QString kNoAddresses = QStringLiteral("无IP数据");

QString errorText(const std::exception &error) {
    // The exception text is converted as UTF-8 for the log lines.
    return QString::fromUtf8(error.what());
}

} // namespace

SettingViewModel::SettingViewModel(const HomeServices &services, PcHomeController &home, QObject *parent)
    : QObject(parent), m_place(services.place), m_scanIpDao(services.scanIpDao), m_ui(services.ui), m_home(home) {
    // Whatever changes the document, this layout or the desktop one, redraws the rows that show it.
    connect(m_place, &PlaceService::placesChanged, this, [this] {
        // A change to the farm list also redraws the segment list, because the segments shown are
        // the current farm's.
        notify({ViewRegion::settingPageCurrentPlace, ViewRegion::selectPlaceRadio, ViewRegion::networkSegmentList});
    });
    connect(m_place, &PlaceService::segmentsChanged, this, [this] {
        notify({ViewRegion::networkSegmentList, ViewRegion::settingPageCurrentPlace});
    });
    connect(m_place, &PlaceService::usageModeChanged, this, [this] { notify({ViewRegion::settingPageCurrentPlace}); });
    // A scan started or ended in either layout: the button and the progress follow it.
    connect(&m_home.scanner(), &ScanCoordinator::scanningChanged, this,
            [this] { notify({ViewRegion::settingPageCurrentPlace}); });
}

void SettingViewModel::notify(std::initializer_list<QLatin1String> regions) {
    for (const QLatin1String &region : regions)
        emit regionChanged(region);
}

int SettingViewModel::usageModel() const {
    return m_place->usageModel();
}

std::optional<Place> SettingViewModel::currentPlace() const {
    return m_place->currentPlace();
}

QList<Place> SettingViewModel::placeList() const {
    return m_place->placeList();
}

void SettingViewModel::changeUsageMode(int mode) {
    Logger::log(QStringLiteral("切换使用模式: ") + QString::number(mode));
    // A failed save still redraws the region, so it shows the mode the service holds.
    try {
        m_place->changeUsageMode(mode);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("保存使用模式失败: ") + errorText(error));
        m_ui->showMessage(UiText(QStringLiteral("请重试")));
    }
    notify({ViewRegion::settingPageCurrentPlace});
}

Place SettingViewModel::newPlace(const QString &name) {
    // Id128 gives the UUID without braces or dashes. The name is trimmed, so a blank name becomes
    // empty, and addPlace then refuses it.
    return Place{QUuid::createUuid().toString(QUuid::Id128), name.trimmed(), std::nullopt};
}

void SettingViewModel::addPlace(const Place &place) {
    // An empty name stores nothing and redraws nothing.
    if (place.placeName.isEmpty())
        return;
    try {
        m_place->doAddPlace(place);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("新增场地失败: ") + errorText(error));
        m_ui->showMessage(UiText(QStringLiteral("请重试")));
    }
    notify({ViewRegion::selectPlaceRadio});
}

void SettingViewModel::requestDelPlace(const Place &place) {
    m_ui->confirm(UiText(QStringLiteral("确认删除")), UiText(QStringLiteral("删除场地后,对应的扫描网段也将会被删除")),
                  true, [this, place](bool ok) {
                      // The dialog reports the choice; only a confirmation deletes. The place is
                      // captured by value, so it outlives the caller's copy.
                      if (ok)
                          delPlace(place);
                  });
}

void SettingViewModel::delPlace(const Place &place) {
    m_ui->showLoading();
    try {
        m_place->doDelPlace(place); // farm, segments, then its stored addresses
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("删除场地失败: ") + errorText(error));
        m_ui->showMessage(UiText(QStringLiteral("请重试")));
    }
    // Dismissed after the try block, so the spinner also closes when the delete threw.
    m_ui->dismissLoading(0);
    notify({ViewRegion::settingPageCurrentPlace, ViewRegion::selectPlaceRadio});
}

void SettingViewModel::changeCurrentPlace(const QString &id) {
    try {
        // A failure is only logged, with no message. The redraw below still brings the radio back
        // to the farm the service holds.
        m_place->changeCurrentPlace(id);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("切换场地失败: ") + errorText(error));
    }
    notify({ViewRegion::selectPlaceRadio, ViewRegion::settingPageCurrentPlace});
}

std::optional<QString> SettingViewModel::validateSegment(const QString &text) const {
    // The checks run in order: blank text, then a duplicate in the current farm, then syntax.
    // Duplicates compare trimmed text, so surrounding spaces cannot add the same segment twice.
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入网段");
    if (const std::optional<NetworkSegment> current = getCurrentSegment(); current && current->segmentList) {
        for (const Segment &segment : *current->segmentList)
            if (segment.segment == text.trimmed())
                return QStringLiteral("网段已存在");
    }
    return HiUtils::validatorSegment(text.trimmed());
}

std::optional<QString> SettingViewModel::addNetworkSegment(const QString &text) {
    const std::optional<Place> place = currentPlace();
    std::optional<QString> refused = validateSegment(text);
    // The missing farm is checked only after validation passes, so invalid text reports its own
    // reason first.
    if (!refused && !place)
        refused = QStringLiteral("请先选择一个场地");
    if (refused) {
        m_ui->showMessage(UiText(*refused));
        return refused;
    }
    m_ui->showLoading();
    try {
        // The service returns a refusal reason, or nothing on success.
        refused = m_place->addSegmentWithAddresses(*place, text.trimmed(), QString());
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("新增网段失败: ") + errorText(error));
        // An exception becomes the "请重试" reason, which is shown and returned like any other
        // refusal.
        refused = QStringLiteral("请重试");
    }
    m_ui->dismissLoading(0);
    if (refused)
        m_ui->showMessage(UiText(*refused));
    // Redrawn on success and on refusal alike.
    notify({ViewRegion::networkSegmentList});
    return refused;
}

void SettingViewModel::requestDelNetworkSegment(const QString &text) {
    m_ui->confirm(UiText(QStringLiteral("确认删除")), UiText(QStringLiteral("确认删除网段吗")), true,
                  [this, text](bool ok) {
                      if (ok)
                          delNetworkSegment(text);
                  });
}

void SettingViewModel::delNetworkSegment(const QString &text) {
    m_ui->showLoading();
    try {
        // Uses the farm that is current when the deletion is confirmed, not when it was requested.
        m_place->delNetworkSegment(m_place->currentPlaceId(), text);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("删除网段失败: ") + errorText(error));
        m_ui->showMessage(UiText(QStringLiteral("请重试")));
    }
    m_ui->dismissLoading(0);
    notify({ViewRegion::networkSegmentList});
}

void SettingViewModel::enableSegment(const QString &text, bool enabled) {
    try {
        m_place->enableSegment(m_place->currentPlaceId(), text, enabled);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("保存网段失败: ") + errorText(error));
        m_ui->showMessage(UiText(QStringLiteral("请重试")));
    }
    notify({ViewRegion::networkSegmentList});
}

std::optional<NetworkSegment> SettingViewModel::getCurrentSegment() const {
    return m_place->currentNetworkSegment();
}

QStringList SettingViewModel::getCurrentEnableSegment() const {
    return m_place->currentEnableSegment();
}

int SettingViewModel::addressCount(const QString &segment) const {
    try {
        // A failed count is logged and treated as 0, so hasAddressesToScan counts that segment as
        // empty.
        return m_scanIpDao->selectCount(segment, m_place->currentPlaceId());
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("查询IP数量失败: ") + errorText(error));
        return 0;
    }
}

void SettingViewModel::showAddressCount(const QString &segment) {
    m_ui->alert(UiText(QStringLiteral("IP数量")), UiText(QString::number(addressCount(segment))));
}

bool SettingViewModel::isScanning() const {
    return m_home.isScanning();
}

bool SettingViewModel::hasAddressesToScan() const {
    // Stops at the first enabled segment with addresses. With no enabled segments the result is
    // false.
    for (const QString &segment : getCurrentEnableSegment())
        if (addressCount(segment) > 0)
            return true;
    return false;
}

void SettingViewModel::startScan() {
    if (m_home.isScanning())
        return;
    // A farm without stored addresses keeps its machines, and is told so in this layout's words.
    if (!hasAddressesToScan()) {
        m_ui->showMessage(UiText(kNoAddresses));
        notify({ViewRegion::settingPageCurrentPlace});
        return;
    }
    // Reached only when not already scanning and some enabled segment holds addresses.
    m_home.reScan();
}
