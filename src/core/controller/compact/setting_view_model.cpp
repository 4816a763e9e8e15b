#include "setting_view_model.h"

#include "app/logger.h"
#include "controller/compact/home_view_model.h"
#include "db/machine_log_dao.h"
#include "db/scan_ip_dao.h"
#include "engine/scan_list_utils.h"
#include "miner/parse_ip_utils.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

#include <QUuid>
#include <exception>

namespace {

const QString kNoAddresses = QStringLiteral("无IP数据");

QString errorText(const std::exception &error) {
    return QString::fromUtf8(error.what());
}

} // namespace

SettingViewModel::SettingViewModel(PlaceService *place, ScanIpDao *scanIpDao, MachineLogDao *machineDao,
                                   HomeViewModel *home, UiPort *ui, QObject *parent)
    : QObject(parent), m_place(place), m_scanIpDao(scanIpDao), m_machineDao(machineDao), m_home(home), m_ui(ui) {
    // Whatever changes the document, this layout or the desktop one, redraws the rows that show it.
    connect(m_place, &PlaceService::placesChanged, this, [this] {
        notify({ViewRegion::settingPageCurrentPlace, ViewRegion::selectPlaceRadio, ViewRegion::networkSegmentList});
    });
    connect(m_place, &PlaceService::segmentsChanged, this, [this] {
        notify({ViewRegion::networkSegmentList, ViewRegion::settingPageCurrentPlace});
    });
    connect(m_place, &PlaceService::usageModeChanged, this, [this] { notify({ViewRegion::settingPageCurrentPlace}); });

    connect(&m_scan, &CompactScan::recordsArrived, this, [this](const QList<MachineLogModel> &records) {
        try {
            m_machineDao->saveBatchMachineLog(records);
        } catch (const std::exception &error) {
            Logger::log(QStringLiteral("保存扫描结果失败: ") + errorText(error));
        }
        m_home->doInit();
    });
    connect(&m_scan, &CompactScan::finished, this, [this](qint64 elapsedMs) {
        Logger::log(QStringLiteral("扫描完毕, 共计耗时: [") + QString::number(elapsedMs) + QStringLiteral("]ms"));
        setScanning(false);
        m_home->doInit();
    });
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
    try {
        m_place->changeUsageMode(mode);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("保存使用模式失败: ") + errorText(error));
        m_ui->showMessage(UiText(QStringLiteral("请重试")));
    }
    notify({ViewRegion::settingPageCurrentPlace});
}

Place SettingViewModel::newPlace(const QString &name) {
    return Place{QUuid::createUuid().toString(QUuid::Id128), name.trimmed(), std::nullopt};
}

void SettingViewModel::addPlace(const Place &place) {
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
    m_ui->dismissLoading(0);
    notify({ViewRegion::settingPageCurrentPlace, ViewRegion::selectPlaceRadio});
}

void SettingViewModel::changeCurrentPlace(const QString &id) {
    try {
        m_place->changeCurrentPlace(id);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("切换场地失败: ") + errorText(error));
    }
    notify({ViewRegion::selectPlaceRadio, ViewRegion::settingPageCurrentPlace});
}

std::optional<QString> SettingViewModel::validateSegment(const QString &text) const {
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
    if (!refused && !place)
        refused = QStringLiteral("请先选择一个场地");
    if (refused) {
        m_ui->showMessage(UiText(*refused));
        return refused;
    }
    m_ui->showLoading();
    try {
        refused = m_place->addSegmentWithAddresses(*place, text.trimmed(), QString());
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("新增网段失败: ") + errorText(error));
        refused = QStringLiteral("请重试");
    }
    m_ui->dismissLoading(0);
    if (refused)
        m_ui->showMessage(UiText(*refused));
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
        return m_scanIpDao->selectCount(segment, m_place->currentPlaceId());
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("查询IP数量失败: ") + errorText(error));
        return 0;
    }
}

void SettingViewModel::showAddressCount(const QString &segment) {
    m_ui->alert(UiText(QStringLiteral("IP数量")), UiText(QString::number(addressCount(segment))));
}

void SettingViewModel::setScanning(bool scanning) {
    m_isScanning = scanning;
    notify({ViewRegion::settingPageCurrentPlace});
}

void SettingViewModel::stopWithoutAddresses() {
    m_ui->showMessage(UiText(kNoAddresses));
    setScanning(false);
}

void SettingViewModel::startScan() {
    if (m_isScanning)
        return;
    setScanning(true);
    const QStringList segments = getCurrentEnableSegment();
    if (segments.isEmpty())
        return stopWithoutAddresses();
    const QString placeId = m_place->currentPlaceId();
    QList<ScanIpModel> addresses;
    try {
        addresses = HiUtils::removeDuplicates(m_scanIpDao->getScanIpList(segments, placeId));
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("查询扫描地址失败: ") + errorText(error));
    }
    // Nothing is emptied before there is something to scan: a farm without stored addresses keeps its machines.
    if (addresses.isEmpty())
        return stopWithoutAddresses();
    try {
        m_machineDao->cleanMachineLog();
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("清空机器数据失败: ") + errorText(error));
        m_ui->showMessage(UiText(QStringLiteral("请重试")));
        setScanning(false);
        return;
    }
    m_home->doInit();
    Logger::log(QStringLiteral("开始扫描, 地址数量: ") + QString::number(addresses.size()));
    if (!m_scan.start(addresses, placeId))
        Logger::log(QStringLiteral("扫描线程启动失败"));
}
