#include "place_service.h"

#include "app/hi_constant.h"
#include "app/logger.h"
#include "app/service_registry.h"
#include "app/settings_edit.h"
#include "db/db_error.h"
#include "db/scan_ip_dao.h"
#include "miner/parse_ip_utils.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace {

std::atomic<int> g_threadCount{PlaceService::defaultThreadCount};
std::atomic<int> g_inFlightAddresses{PlaceService::defaultInFlightAddresses};

// The decimal text of a number of seconds, always with a fraction ("1.0", "0.2").
QString secondsText(double seconds) {
    QString text = QString::number(seconds, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// A stored whole number within [low, high]; one out of range is used clamped, with a log line, and left stored.
int clamped(const SettingValue<qint64> &setting, const std::optional<qint64> &stored, qint64 low, qint64 high,
            const QString &invalidLabel) {
    const qint64 value = stored.value_or(setting.defaultValue());
    const int used = int(qBound(low, value, high));
    if (used != value)
        Logger::log(invalidLabel + QStringLiteral("%1, 使用 %2").arg(value).arg(used));
    return used;
}

} // namespace

PlaceService::PlaceService(ScanIpDao *scanIpDao, QObject *parent) : QObject(parent), m_scanIpDao(scanIpDao) {
    m_reloadDelay.setSingleShot(true);
    m_reloadDelay.setInterval(50);
    connect(&m_reloadDelay, &QTimer::timeout, this, &PlaceService::reloadFromStore);
}

PlaceService *PlaceService::to() {
    return ServiceRegistry::find<PlaceService>();
}

int PlaceService::threadCount() {
    return g_threadCount.load();
}

void PlaceService::setThreadCount(int count) {
    g_threadCount.store(qBound(1, count, maximumThreadCount));
}

int PlaceService::inFlightAddresses() {
    return g_inFlightAddresses.load();
}

void PlaceService::setInFlightAddresses(int count) {
    g_inFlightAddresses.store(qBound(1, count, maximumInFlightAddresses));
}

void PlaceService::init() {
    initSetting();
    ServiceRegistry::put(this);
}

void PlaceService::initSetting() {
    {
        // A first start writes the defaults: under the lock, so that processes starting together agree on one
        // default farm. A store that cannot be written can still be read.
        std::optional<SettingsEdit> edit;
        try {
            edit.emplace();
        } catch (const SettingsWriteError &) {
        }
        const AppSettingModel &document = HiConstant::getSettingConfig();
        m_documentText = HiCache::getInstance()->getString(QLatin1String(CacheKey::settingKey)).value_or(QString());
        m_usageModel = document.usageModel.value_or(0);
        m_currentPlace = document.currentPlace;
        m_placeList = document.placeList.value_or(QList<Place>());
        m_networkSegmentMap = document.networkSegmentMap.value_or(QMap<QString, NetworkSegment>());
        m_fieldList = document.fieldList.value_or(QList<CustomField>());

        m_pools.load();
        m_triggers.load();
        m_schedules.load();
        loadScanSettings();
    }

    m_initialised = true;
    startScheduleJobs();
    Logger::log(QStringLiteral("PlaceService  初始化完毕"));

    emit usageModeChanged(m_usageModel);
    emit placesChanged();
    emit segmentsChanged();
    emit poolListChanged();
    emit triggerListChanged();
    emit scheduleListChanged();
    emit enableScanLoopChanged(m_enableScanLoop);
    emit scanSettingsChanged();
}

void PlaceService::followStoreChanges() {
    if (m_watcher)
        return;
    const QString file = HiCache::getInstance()->fileName();
    m_watcher = new QFileSystemWatcher(this);
    // The folder too: a write replaces the file by renaming a new one over it, which ends a watch on the file.
    m_watcher->addPath(QFileInfo(file).absolutePath());
    if (QFileInfo::exists(file))
        m_watcher->addPath(file);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_reloadDelay.start(); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_reloadDelay.start(); });
}

void PlaceService::reloadFromStore() {
    if (m_watcher) {
        const QString file = HiCache::getInstance()->fileName();
        if (!m_watcher->files().contains(file) && QFileInfo::exists(file))
            m_watcher->addPath(file);
    }
    if (SettingsEdit::isOpen()) {
        m_reloadDelay.start(); // a change of this process is under way and reads the store itself
        return;
    }
    try {
        HiCache::getInstance()->reload();
        catchUp();
    } catch (const std::exception &e) {
        // A hand-edited file that cannot be read: what is held stays until the file is mended.
        Logger::log(QStringLiteral("重新读取设置失败: ") + QString::fromUtf8(e.what()));
    }
}

PlaceService::StoredScan PlaceService::storedScan() {
    return {AppSettings::enableLoop.stored(), AppSettings::autoScanInterval.stored(), AppSettings::threadCount.stored(),
            AppSettings::inFlightAddresses.stored(), AppSettings::threadDelay.stored()};
}

int PlaceService::readStore() {
    int parts = 0;
    const std::optional<QString> text = HiCache::getInstance()->getString(QLatin1String(CacheKey::settingKey));
    if (text && *text != m_documentText) {
        const AppSettingModel document = HiConstant::parseSettingConfig(*text);
        m_documentText = *text;
        const int usage = document.usageModel.value_or(0);
        const QList<Place> places = document.placeList.value_or(QList<Place>());
        const QMap<QString, NetworkSegment> segments =
            document.networkSegmentMap.value_or(QMap<QString, NetworkSegment>());
        if (usage != m_usageModel)
            parts |= UsagePart;
        if (places != m_placeList || document.currentPlace != m_currentPlace)
            parts |= PlacesPart;
        // Another current farm shows other segments.
        if (segments != m_networkSegmentMap || document.currentPlace != m_currentPlace)
            parts |= SegmentsPart;
        m_usageModel = usage;
        m_placeList = places;
        m_currentPlace = document.currentPlace;
        m_networkSegmentMap = segments;
        m_fieldList = document.fieldList.value_or(QList<CustomField>());
    }
    if (m_pools.reload())
        parts |= PoolsPart;
    if (m_triggers.reload())
        parts |= TriggersPart;
    if (m_schedules.reload())
        parts |= SchedulesPart;
    const StoredScan scan = storedScan();
    if (scan != m_storedScan) {
        const bool loop = m_enableScanLoop;
        const int interval = m_autoScanSelectedValue;
        const int workers = m_threadCountSelectedValue;
        const int inFlight = inFlightAddresses();
        const double delay = m_threadDelay;
        m_storedScan = scan;
        applyScanSettings(false);
        if (loop != m_enableScanLoop)
            parts |= LoopPart;
        if (interval != m_autoScanSelectedValue || workers != m_threadCountSelectedValue ||
            inFlight != inFlightAddresses() || delay != m_threadDelay)
            parts |= ScanPart;
    }
    return parts;
}

void PlaceService::catchUp() {
    const QList<ScheduleModel> schedulesBefore = scheduleList();
    const int parts = readStore();
    if (!parts)
        return;
    Logger::log(QStringLiteral("设置已由其他进程修改, 已重新读取 (%1)").arg(parts));
    if (parts & SchedulesPart)
        followSchedules(schedulesBefore);
    if (parts & UsagePart)
        emit usageModeChanged(m_usageModel);
    if (parts & PlacesPart)
        emit placesChanged();
    if (parts & SegmentsPart)
        emit segmentsChanged();
    if (parts & PoolsPart)
        emit poolListChanged();
    if (parts & TriggersPart)
        emit triggerListChanged();
    if (parts & SchedulesPart)
        emit scheduleListChanged();
    if (parts & LoopPart)
        emit enableScanLoopChanged(m_enableScanLoop);
    if (parts & ScanPart)
        emit scanSettingsChanged();
}

void PlaceService::followSchedules(const QList<ScheduleModel> &before) {
    if (!m_scheduleJobRunner || !m_initialised)
        return;
    QHash<QString, QString> codes; // id -> expression of the jobs that ran
    for (const ScheduleModel &s : before)
        codes.insert(s.id.value_or(QString()), s.scheduleCode.value_or(QString()));
    QSet<QString> kept;
    for (const ScheduleModel &schedule : scheduleList()) {
        const QString id = schedule.id.value_or(QString());
        kept.insert(id);
        const auto ran = codes.constFind(id);
        if (ran != codes.cend() && *ran == schedule.scheduleCode.value_or(QString()))
            continue; // its job runs; a switch is read by each run
        try {
            m_scheduleJobRunner->startJob(schedule);
        } catch (const std::exception &e) {
            Logger::log(QStringLiteral("[PlaceService] - addSchedule - 添加调度器失败: ") +
                        QString::fromUtf8(e.what()));
        }
    }
    for (const ScheduleModel &s : before)
        if (!kept.contains(s.id.value_or(QString())))
            stopScheduleJob(s.id.value_or(QString()));
}

void PlaceService::transact(const std::function<void()> &change) {
    const SettingsEdit edit;
    catchUp();
    const QString documentText = m_documentText;
    const StoredScan scan = m_storedScan;
    const int usage = m_usageModel;
    const auto places = m_placeList;
    const auto current = m_currentPlace;
    const auto segments = m_networkSegmentMap;
    const auto fields = m_fieldList;
    const auto pools = m_pools;
    const auto triggers = m_triggers;
    const auto schedules = m_schedules;
    const bool loop = m_enableScanLoop;
    const int interval = m_autoScanSelectedValue;
    const int workers = m_threadCountSelectedValue;
    const int runningWorkers = threadCount();
    const double delay = m_threadDelay;
    try {
        change();
    } catch (...) {
        m_documentText = documentText;
        m_storedScan = scan;
        m_usageModel = usage;
        m_placeList = places;
        m_currentPlace = current;
        m_networkSegmentMap = segments;
        m_fieldList = fields;
        m_pools = pools;
        m_triggers = triggers;
        m_schedules = schedules;
        m_enableScanLoop = loop;
        m_autoScanSelectedValue = interval;
        m_threadCountSelectedValue = workers;
        setThreadCount(runningWorkers);
        m_threadDelay = delay;
        throw;
    }
}

void PlaceService::setScheduleJobRunner(ScheduleJobRunner *runner) {
    if (m_scheduleJobRunner == runner)
        return;
    if (m_scheduleJobRunner)
        m_scheduleJobRunner->stopAllJobs(); // two runners would run every schedule twice
    m_scheduleJobRunner = runner;
    if (m_initialised)
        startScheduleJobs();
}

void PlaceService::loadScanSettings() {
    // A first start stores the defaults of those that have one.
    AppSettings::autoScanInterval.get();
    AppSettings::threadCount.get();
    AppSettings::inFlightAddresses.get();
    AppSettings::threadDelay.get();
    m_storedScan = storedScan();
    applyScanSettings(true);
}

void PlaceService::storeChangedScanSettings() {
    m_storedScan = storedScan();
}

void PlaceService::applyScanSettings(bool atStart) {
    const StoredScan &stored = m_storedScan;
    m_enableScanLoop = stored.loop.value_or(AppSettings::enableLoop.defaultValue());
    m_autoScanSelectedValue =
        clamped(AppSettings::autoScanInterval, stored.interval, 1, 24 * 60, QStringLiteral("自动扫描间隔无效: "));
    // A hand-edited count of 0 or less would start no worker, and a scan would wait for ever.
    m_threadCountSelectedValue =
        clamped(AppSettings::threadCount, stored.threads, 1, maximumThreadCount, QStringLiteral("线程个数无效: "));
    setThreadCount(m_threadCountSelectedValue);
    if (atStart)
        Logger::log(QStringLiteral("初始化线程个数:") + QString::number(m_threadCountSelectedValue));
    setInFlightAddresses(clamped(AppSettings::inFlightAddresses, stored.inFlight, 1, maximumInFlightAddresses,
                                 QStringLiteral("同时扫描的地址数无效: ")));

    const QString delay = stored.delay.value_or(AppSettings::threadDelay.defaultValue());
    bool ok = false;
    const double seconds = delay.trimmed().toDouble(&ok);
    m_threadDelay = ok && std::isfinite(seconds) && seconds >= 0 ? seconds : 0.2;
    if (m_threadDelay != seconds)
        Logger::log(QStringLiteral("线程延迟无效: ") + delay + QStringLiteral(", 使用 ") + secondsText(m_threadDelay));
    if (atStart)
        Logger::log(QStringLiteral("初始化线程延迟:") + secondsText(m_threadDelay));
}

void PlaceService::startScheduleJobs() {
    if (!m_scheduleJobRunner || scheduleList().isEmpty())
        return;
    Logger::log(QStringLiteral("[PlaceService] - scheduleList 不为空"));
    for (const ScheduleModel &schedule : scheduleList()) {
        try {
            m_scheduleJobRunner->startJob(schedule); // enabled or not: a disabled job skips its runs
        } catch (const std::exception &e) {
            Logger::log(QStringLiteral("[PlaceService] - addSchedule - 添加调度器失败: ") +
                        QString::fromUtf8(e.what()));
        }
    }
}

// --- current farm ---

AppSettingModel PlaceService::appSetting() const {
    AppSettingModel document;
    document.usageModel = m_usageModel;
    document.placeList = m_placeList;
    document.currentPlace = m_currentPlace;
    document.networkSegmentMap = m_networkSegmentMap;
    document.fieldList = m_fieldList;
    return document;
}

void PlaceService::changeUsageMode(int mode) {
    transact([&] {
        m_usageModel = mode == 1 ? 1 : 0;
        writeDocument();
    });
    emit usageModeChanged(m_usageModel);
}

QString PlaceService::currentPlaceId() const {
    return m_currentPlace ? m_currentPlace->id : QString();
}

QString PlaceService::currentPlaceName() const {
    return m_currentPlace ? m_currentPlace->placeName : QString();
}

void PlaceService::changeCurrentPlace(const QString &placeId) {
    transact([&] {
        const auto it = std::find_if(m_placeList.cbegin(), m_placeList.cend(),
                                     [&](const Place &place) { return place.id == placeId; });
        if (it == m_placeList.cend())
            throw std::invalid_argument(QStringLiteral("no farm has the id %1").arg(placeId).toStdString());
        m_currentPlace = *it;
        Logger::log(QStringLiteral("placeId = ") + placeId + QStringLiteral("  place = ") + it->toString());
        writeDocument();
        emit placesChanged();
        emit segmentsChanged(); // the current farm's segments are others now
    });
}

// --- farms ---

void PlaceService::doAddPlace(const Place &place) {
    transact([&] {
        m_placeList.append(place);
        writeDocument();
        emit placesChanged();
    });
}

void PlaceService::doDelPlace(const Place &farm) {
    const Place place = farm; // it may be a record of the list it is removed from, and is read afterwards
    QStringList scheduleIds;
    transact([&] {
        for (const ScheduleModel &schedule : getScheduleListByPlaceId(place.id))
            scheduleIds << schedule.id.value_or(QString());
        if (m_currentPlace && m_currentPlace->id == place.id) {
            Logger::log(QStringLiteral("删除了已选择的场地, 将现有场置空"));
            m_currentPlace.reset();
        }
        m_placeList.removeIf([&](const Place &p) { return p.id == place.id; });
        m_networkSegmentMap.remove(place.id);
        // The farm itself first: were the triggers written first and the farm not, its triggers would be gone.
        writeDocument();
        m_triggers.removeWhere([&](const TriggerModel &t) { return t.placeId == place.id; });
        m_schedules.removeWhere([&](const ScheduleModel &s) { return s.placeId == place.id; });
    });
    // A schedule of a farm that is gone would keep acting on machines nobody manages any more.
    for (const QString &id : std::as_const(scheduleIds))
        stopScheduleJob(id);
    emit placesChanged();
    emit segmentsChanged();
    emit triggerListChanged();
    emit scheduleListChanged();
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

void PlaceService::saveSettingConfig() {
    transact([this] { writeDocument(); });
}

void PlaceService::writeDocument() {
    const AppSettingModel document = appSetting();
    HiConstant::setSettingConfig(document);
    m_documentText = document.toJsonText();
}

// --- segments ---

QString PlaceService::resolvePlaceId(const QString &placeId) const {
    return placeId.isEmpty() ? currentPlaceId() : placeId;
}

Segment *PlaceService::findSegment(const QString &placeId, const QString &segment) {
    const auto entry = m_networkSegmentMap.find(placeId);
    if (entry == m_networkSegmentMap.end() || !entry->segmentList)
        return nullptr;
    for (Segment &s : *entry->segmentList)
        if (s.segment == segment)
            return &s;
    return nullptr;
}

void PlaceService::addNetworkSegment(const Place &place, const QString &segment, const QString &desc) {
    transact([&] {
        NetworkSegment entry = m_networkSegmentMap.value(place.id, NetworkSegment{place.id, place.placeName, {}});
        if (!entry.segmentList)
            entry.segmentList.emplace();
        entry.segmentList->append(Segment{true, segment, desc});
        m_networkSegmentMap.insert(place.id, entry);
        writeDocument();
        emit segmentsChanged();
    });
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
    catchUp();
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
    transact([&] {
        id = resolvePlaceId(placeId);
        const auto entry = m_networkSegmentMap.find(id);
        if (entry == m_networkSegmentMap.end() || !entry->segmentList)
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
    transact([&] {
        Segment *found = findSegment(resolvePlaceId(placeId), segment);
        if (!found)
            return;
        found->enable = flag;
        writeDocument();
        emit segmentsChanged();
    });
}

QList<Segment> PlaceService::getSegmentListByPlaceId(const QString &placeId) const {
    const auto entry = m_networkSegmentMap.constFind(placeId);
    if (entry == m_networkSegmentMap.cend() || !entry->segmentList)
        return {};
    return *entry->segmentList;
}

QList<Segment> PlaceService::segmentList() const {
    return getSegmentListByPlaceId(currentPlaceId());
}

std::optional<NetworkSegment> PlaceService::currentNetworkSegment() const {
    const auto entry = m_networkSegmentMap.constFind(currentPlaceId());
    if (!m_currentPlace || entry == m_networkSegmentMap.cend())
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

// --- pools ---

void PlaceService::addPool(const PoolModel &pool) {
    transact([&] { m_pools.add(pool); });
    emit poolListChanged();
}

void PlaceService::editPool(const PoolModel &pool) {
    transact([&] { m_pools.replaceById(pool); });
    emit poolListChanged();
}

void PlaceService::delPool(const PoolModel &pool) {
    transact([&] { m_pools.removeById(pool.id.value_or(QString())); });
    emit poolListChanged();
}

// --- triggers ---

void PlaceService::addTrigger(const TriggerModel &trigger) {
    transact([&] { m_triggers.add(trigger); });
    emit triggerListChanged();
}

void PlaceService::delTrigger(const TriggerModel &trigger) {
    transact([&] { m_triggers.removeById(trigger.id.value_or(QString())); });
    emit triggerListChanged();
}

void PlaceService::enableTrigger(const QString &id, bool flag) {
    transact([&] { m_triggers.enableById(id, flag); });
    emit triggerListChanged();
}

QList<TriggerModel> PlaceService::getTriggerListByPlaceId(const QString &placeId) const {
    QList<TriggerModel> list;
    for (const TriggerModel &t : triggerList())
        if (t.placeId == placeId)
            list << t;
    return list;
}

QList<TriggerModel> PlaceService::currPlaceTriggerList() const {
    return getTriggerListByPlaceId(currentPlaceId());
}

QList<TriggerModel> PlaceService::currPlaceEnableTriggerList() const {
    QList<TriggerModel> list;
    for (const TriggerModel &t : currPlaceTriggerList())
        if (t.enable.value_or(false))
            list << t;
    return list;
}

// --- schedules ---

bool PlaceService::addSchedule(const ScheduleModel &schedule) {
    transact([&] { m_schedules.add(schedule); });
    emit scheduleListChanged();
    if (!m_scheduleJobRunner)
        return true;
    try {
        m_scheduleJobRunner->startJob(schedule);
        return true;
    } catch (const std::exception &e) {
        Logger::log(QStringLiteral("[PlaceService] - addSchedule - 添加调度器失败: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void PlaceService::delSchedule(const QString &scheduleId) {
    const QString id = scheduleId; // it may name a record of the list, gone once removed
    transact([&] { m_schedules.removeById(id); });
    emit scheduleListChanged();
    stopScheduleJob(id);
}

void PlaceService::stopScheduleJob(const QString &id) {
    if (!m_scheduleJobRunner)
        return;
    try {
        m_scheduleJobRunner->stopJob(id);
    } catch (const std::exception &e) {
        Logger::log(QStringLiteral("[PlaceService] - delSchedule - 删除调度器失败: ") + QString::fromUtf8(e.what()));
    }
}

void PlaceService::enableSchedule(const QString &id, bool flag) {
    transact([&] { m_schedules.enableById(id, flag); });
    emit scheduleListChanged(); // a run of a schedule switched off stops on hearing it
}

std::optional<ScheduleModel> PlaceService::scheduleById(const QString &id) const {
    for (const ScheduleModel &s : scheduleList())
        if (s.id == id)
            return s;
    return std::nullopt;
}

QList<ScheduleModel> PlaceService::getScheduleListByPlaceId(const QString &placeId) const {
    QList<ScheduleModel> list;
    for (const ScheduleModel &s : scheduleList())
        if (s.placeId == placeId)
            list << s;
    return list;
}

QList<ScheduleModel> PlaceService::currPlaceScheduleList() const {
    return getScheduleListByPlaceId(currentPlaceId());
}

// --- scan settings ---

void PlaceService::changeAutoScan(int minutes) {
    transact([&] {
        m_autoScanSelectedValue = minutes;
        AppSettings::autoScanInterval.set(minutes);
        storeChangedScanSettings();
        emit scanSettingsChanged();
    });
}

void PlaceService::changeAutoScanThreadCount(int count) {
    transact([&] {
        setThreadCount(count);
        count = threadCount();
        m_threadCountSelectedValue = count;
        Logger::log(QStringLiteral("默认扫描线程数修改为:") + QString::number(count));
        AppSettings::threadCount.set(count);
        storeChangedScanSettings();
        emit scanSettingsChanged();
    });
}

void PlaceService::changeThreadDelay(double seconds) {
    transact([&] {
        m_threadDelay = seconds;
        Logger::log(QStringLiteral("默认扫描线程延迟数修改为:") + secondsText(seconds));
        AppSettings::threadDelay.set(secondsText(seconds));
        storeChangedScanSettings();
        emit scanSettingsChanged();
    });
}

void PlaceService::updateScanLoop(bool flag) {
    transact([&] {
        AppSettings::enableLoop.set(flag);
        storeChangedScanSettings();
        m_enableScanLoop = flag;
        emit enableScanLoopChanged(flag);
    });
}
