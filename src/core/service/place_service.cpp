#include "place_service.h"

#include "app/app_settings.h"
#include "app/hi_constant.h"
#include "app/logger.h"
#include "app/service_registry.h"
#include "db/db_error.h"
#include "db/scan_ip_dao.h"
#include "miner/parse_ip_utils.h"

#include <stdexcept>

PlaceService::PlaceService(ScanIpDao *scanIpDao, QObject *parent)
    : QObject(parent), m_scanIpDao(scanIpDao), m_pools(m_sync), m_triggers(m_sync, [this] { return currentPlaceId(); }),
      m_schedules(m_sync, [this] { return currentPlaceId(); }), m_scan(m_sync) {
    // Read and announced in this order after another process changed the store.
    m_sync.add(this);
    m_sync.add(&m_pools);
    m_sync.add(&m_triggers);
    m_sync.add(&m_schedules);
    m_sync.add(&m_scan);
}

PlaceService *PlaceService::to() {
    return ServiceRegistry::find<PlaceService>();
}

void PlaceService::init() {
    {
        // A first start writes the defaults: under the lock, so that processes starting together agree on one
        // default farm. A store that cannot be written can still be read.
        std::optional<SettingsEdit> edit;
        try {
            edit.emplace();
        } catch (const SettingsWriteError &) {
        }
        take(HiConstant::readSettingConfig());
        m_farms.documentText = AppSettings::settingDocument.stored().value_or(QString());
        m_pools.load();
        m_triggers.load();
        m_schedules.load();
        m_scan.load();
    }
    Logger::log(QStringLiteral("PlaceService  初始化完毕"));

    m_announcedPlaceId = currentPlaceId();
    emit usageModeChanged(m_farms.usage);
    emit placesChanged();
    emit currentPlaceChanged(m_announcedPlaceId);
    emit segmentsChanged();
    emit m_pools.poolListChanged();
    emit m_triggers.triggerListChanged();
    emit m_schedules.scheduleListChanged();
    emit m_scan.enableScanLoopChanged(m_scan.enableScanLoop());
    emit m_scan.scanSettingsChanged();
    ServiceRegistry::put(this);
}

void PlaceService::followStoreChanges() {
    m_sync.followStoreChanges();
}

void PlaceService::reloadFromStore() {
    m_sync.reloadFromStore();
}

void PlaceService::take(const AppSettingModel &document) {
    m_farms.usage = document.usageModel.value_or(0);
    m_farms.current = document.currentPlace;
    m_farms.places = document.placeList.value_or(QList<Place>());
    m_farms.segments = document.networkSegmentMap.value_or(QMap<QString, NetworkSegment>());
    m_farms.fields = document.fieldList.value_or(QList<CustomField>());
}

int PlaceService::readStore() {
    const std::optional<QString> text = AppSettings::settingDocument.stored();
    if (!text || *text == m_farms.documentText)
        return 0;
    const Farms before = m_farms;
    take(HiConstant::parseSettingConfig(*text));
    m_farms.documentText = *text;
    int changes = 0;
    if (m_farms.usage != before.usage)
        changes |= SettingsChange::Usage;
    if (m_farms.places != before.places || m_farms.current != before.current)
        changes |= SettingsChange::Places;
    // Another current farm shows other segments.
    if (m_farms.segments != before.segments || m_farms.current != before.current)
        changes |= SettingsChange::Segments;
    return changes;
}

void PlaceService::announce(int changes) {
    if (changes & SettingsChange::Usage)
        emit usageModeChanged(m_farms.usage);
    if (changes & SettingsChange::Places) {
        emit placesChanged();
        if (currentPlaceId() != m_announcedPlaceId) {
            m_announcedPlaceId = currentPlaceId();
            emit currentPlaceChanged(m_announcedPlaceId);
        }
    }
    if (changes & SettingsChange::Segments)
        emit segmentsChanged();
}

// --- the settings document ---

AppSettingModel PlaceService::appSetting() const {
    AppSettingModel document;
    document.usageModel = m_farms.usage;
    document.placeList = m_farms.places;
    document.currentPlace = m_farms.current;
    document.networkSegmentMap = m_farms.segments;
    document.fieldList = m_farms.fields;
    return document;
}

void PlaceService::writeDocument() {
    const AppSettingModel document = appSetting();
    HiConstant::setSettingConfig(document);
    m_farms.documentText = document.toJsonText();
}

void PlaceService::changeUsageMode(int mode) {
    m_sync.transact(m_farms, [&] {
        m_farms.usage = mode == 1 ? 1 : 0;
        writeDocument();
    });
    emit usageModeChanged(m_farms.usage);
}

// --- farms and the current farm ---

QString PlaceService::currentPlaceId() const {
    return m_farms.current ? m_farms.current->id : QString();
}

QString PlaceService::currentPlaceName() const {
    return m_farms.current ? m_farms.current->placeName : QString();
}

void PlaceService::changeCurrentPlace(const QString &placeId) {
    const QString id = placeId; // it may be a field of a record that the change replaces
    m_sync.transact(m_farms, [&] {
        const auto it = std::find_if(m_farms.places.cbegin(), m_farms.places.cend(),
                                     [&](const Place &place) { return place.id == id; });
        if (it == m_farms.places.cend())
            throw std::invalid_argument(QStringLiteral("no farm has the id %1").arg(id).toStdString());
        m_farms.current = *it;
        Logger::log(QStringLiteral("placeId = ") + id + QStringLiteral("  place = ") + it->toString());
        writeDocument();
    });
    emit placesChanged();
    if (id != m_announcedPlaceId) {
        m_announcedPlaceId = id;
        emit currentPlaceChanged(id);
    }
    emit segmentsChanged(); // the current farm's segments are others now
}

void PlaceService::doAddPlace(const Place &place) {
    m_sync.transact(m_farms, [&] {
        m_farms.places.append(place);
        writeDocument();
    });
    emit placesChanged();
}

void PlaceService::doDelPlace(const Place &farm) {
    const Place place = farm; // it may be a record of the list it is removed from, and is read afterwards
    bool wasCurrent = false;
    m_sync.transact(m_farms, [&] {
        if (m_farms.current && m_farms.current->id == place.id) {
            Logger::log(QStringLiteral("删除了已选择的场地, 将现有场置空"));
            m_farms.current.reset();
            wasCurrent = true;
        }
        m_farms.places.removeIf([&](const Place &p) { return p.id == place.id; });
        m_farms.segments.remove(place.id);
        // The farm itself first: were the triggers written first and the farm not, its triggers would be gone.
        writeDocument();
        m_triggers.delPlaceTriggers(place.id);
        // A schedule of a farm that is gone would keep acting on machines nobody manages any more.
        m_schedules.delPlaceSchedules(place.id);
    });
    emit placesChanged();
    if (wasCurrent) {
        m_announcedPlaceId.clear();
        emit currentPlaceChanged(QString());
    }
    emit segmentsChanged();
    // The addresses go only once the settings no longer name the farm, so none is missing for a farm that stays.
    if (m_scanIpDao) {
        try {
            m_scanIpDao->delScanIp(place.id);
        } catch (const DbError &e) {
            Logger::log(QStringLiteral("删除场地的扫描地址失败: ") + e.message());
            throw;
        }
    }
}

// --- segments ---

QString PlaceService::resolvePlaceId(const QString &placeId) const {
    return placeId.isEmpty() ? currentPlaceId() : placeId;
}

Segment *PlaceService::findSegment(const QString &placeId, const QString &segment) {
    const auto entry = m_farms.segments.find(placeId);
    if (entry == m_farms.segments.end() || !entry->segmentList)
        return nullptr;
    for (Segment &s : *entry->segmentList)
        if (s.segment == segment)
            return &s;
    return nullptr;
}

void PlaceService::addNetworkSegment(const Place &place, const QString &segment, const QString &desc) {
    m_sync.transact(m_farms, [&] {
        NetworkSegment entry = m_farms.segments.value(place.id, NetworkSegment{place.id, place.placeName, {}});
        if (!entry.segmentList)
            entry.segmentList.emplace();
        entry.segmentList->append(Segment{true, segment, desc});
        m_farms.segments.insert(place.id, entry);
        writeDocument();
    });
    emit segmentsChanged();
}

std::optional<QString> PlaceService::addSegmentWithAddresses(const Place &place, const QString &segment,
                                                             const QString &desc) {
    if (segment.trimmed().isEmpty())
        return QStringLiteral("该字段为必填项");
    if (const std::optional<QString> invalid = HiUtils::validatorSegment(segment))
        return invalid;
    const QString text = segment.trimmed();
    const QString description = desc.trimmed();
    // The check, the addresses and the segment are one change: another process adding the same text waits, then
    // finds it there.
    const SettingsEdit edit;
    m_sync.catchUp();
    if (findSegment(place.id, text)) {
        Logger::log(QStringLiteral("网段已存在: ") + text);
        return QStringLiteral("网段已存在");
    }
    QList<ScanIpModel> addresses;
    try {
        addresses = ParseIpUtils::parseIpSegment(text, place.id);
    } catch (const std::exception &e) {
        Logger::log(QStringLiteral("doAddSegment 执行新增网段出现异常: ") + QString::fromUtf8(e.what()));
        return QStringLiteral("网段不合法请检查格式");
    }
    // The farm has no segment of this text, so every address of the text stored below is this segment's own: an
    // add that fails half-way takes them all back.
    const auto dropAddresses = [&] {
        try {
            m_scanIpDao->delScanIp(place.id, text);
        } catch (const DbError &e) {
            Logger::log(QStringLiteral("doAddSegment 撤销网段地址失败: ") + e.message());
        }
    };
    if (m_scanIpDao) {
        try {
            m_scanIpDao->saveBatchScanIp(addresses);
        } catch (const DbError &e) {
            Logger::log(QStringLiteral("doAddSegment 执行新增网段出现异常: ") + e.message());
            dropAddresses();
            return QStringLiteral("请重试");
        }
    }
    try {
        addNetworkSegment(place, text, description);
    } catch (const std::exception &) {
        if (m_scanIpDao)
            dropAddresses();
        throw;
    }
    Logger::log(QStringLiteral("新增的网段保存完毕: ") + text + QLatin1Char(' ') + description + QLatin1Char(' '));
    return std::nullopt;
}

void PlaceService::delNetworkSegment(const QString &placeId, const QString &segmentText) {
    const QString segment = segmentText; // likewise read after its record is removed
    // The addresses go under the same lock: a segment of that text added meanwhile by another process keeps its own.
    const SettingsEdit edit;
    QString id;
    bool removed = false;
    m_sync.transact(m_farms, [&] {
        id = resolvePlaceId(placeId);
        const auto entry = m_farms.segments.find(id);
        if (entry == m_farms.segments.end() || !entry->segmentList)
            return;
        QList<Segment> &list = *entry->segmentList;
        const auto it = std::find_if(list.begin(), list.end(), [&](const Segment &s) { return s.segment == segment; });
        if (it == list.end())
            return;
        list.erase(it);
        writeDocument();
        removed = true;
    });
    if (!removed)
        return;
    Logger::log(QStringLiteral("指定删除网段 ") + segment);
    emit segmentsChanged();
    // Only once the settings no longer hold the segment: a failed write keeps both.
    if (m_scanIpDao)
        m_scanIpDao->delScanIp(id, segment.trimmed());
}

void PlaceService::enableSegment(const QString &placeId, const QString &segment, bool flag) {
    bool changed = false;
    m_sync.transact(m_farms, [&] {
        Segment *found = findSegment(resolvePlaceId(placeId), segment);
        if (!found)
            return;
        found->enable = flag;
        writeDocument();
        changed = true;
    });
    if (changed)
        emit segmentsChanged();
}

QList<Segment> PlaceService::getSegmentListByPlaceId(const QString &placeId) const {
    const auto entry = m_farms.segments.constFind(placeId);
    if (entry == m_farms.segments.cend() || !entry->segmentList)
        return {};
    return *entry->segmentList;
}

QList<Segment> PlaceService::segmentList() const {
    return getSegmentListByPlaceId(currentPlaceId());
}

std::optional<NetworkSegment> PlaceService::currentNetworkSegment() const {
    const auto entry = m_farms.segments.constFind(currentPlaceId());
    if (!m_farms.current || entry == m_farms.segments.cend())
        return std::nullopt;
    return *entry;
}

QStringList PlaceService::currentEnableSegment() const {
    QStringList texts;
    for (const Segment &s : segmentList())
        if (s.enable.value_or(false))
            texts << s.segment;
    return texts;
}
