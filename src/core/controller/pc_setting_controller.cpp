#include "controller/pc_setting_controller.h"

#include "app/app_settings.h"
#include "app/logger.h"
#include "app/service_registry.h"
#include "app/settings_errors.h"
#include "app/translation_library.h"
#include "controller/home_operations.h"
#include "controller/monitor_log_controller.h"
#include "controller/pc_home_controller.h"
#include "db/db_error.h"
#include "db/login_credentials_dao.h"
#include "miner/parse_ip_utils.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/config_service.h"
#include "service/place_service.h"

#include <QDir>
#include <QPointer>
#include <QUuid>

namespace {

QString flagText(bool flag) {
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

UiText PcSettingController::failureText(const std::exception &error) {
    if (const auto *write = dynamic_cast<const SettingsWriteError *>(&error))
        return UiText(SettingsWriteError::messageKey(), {{QStringLiteral("file"), write->file()}});
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return UiText(QStringLiteral("保存失败"), {{QStringLiteral("error"), db->reason()}});
    return UiText(QStringLiteral("保存失败"), {{QStringLiteral("error"), QString::fromUtf8(error.what())}});
}

namespace {

QString errorText(const std::exception &error) {
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->message();
    return QString::fromUtf8(error.what());
}

} // namespace

PcSettingController::PcSettingController(Services services, QObject *parent) : QObject(parent), m_services(services) {
    // Another screen (or the home page's farm switch) may change the farms; the chosen farm's lists follow.
    connect(&places(), &PlaceService::placesChanged, this, [this] {
        if (!m_tempPlaceId.isEmpty() && !targetPlace().has_value())
            m_tempPlaceId.clear(); // the chosen farm was deleted
        reloadTempLists();
        redraw({ViewRegion::placeSetting, ViewRegion::scanIpSetting, ViewRegion::scanIpCurrentPlace});
    });
    connect(&places(), &PlaceService::segmentsChanged, this, &PcSettingController::reloadTempLists);
    connect(&places().triggers(), &TriggerStore::triggerListChanged, this, &PcSettingController::reloadTempLists);
    connect(&places().schedules(), &ScheduleStore::scheduleListChanged, this, &PcSettingController::reloadTempLists);
    // Changes made by rigwell-cli or the daemon reach the screen too.
    connect(&places(), &PlaceService::segmentsChanged, this, [this] { redraw({ViewRegion::scanIpSetting}); });
    connect(&places().pools(), &PoolStore::poolListChanged, this, [this] { redraw({ViewRegion::poolSetting}); });
    connect(&places().triggers(), &TriggerStore::triggerListChanged, this,
            [this] { redraw({ViewRegion::warningSetting}); });
    connect(&places().schedules(), &ScheduleStore::scheduleListChanged, this,
            [this] { redraw({ViewRegion::scheduleSetting}); });
    connect(&places().scan(), &ScanSettingsStore::scanSettingsChanged, this,
            [this] { redraw({ViewRegion::basicSetting}); });
    connect(&places().scan(), &ScanSettingsStore::enableScanLoopChanged, this,
            [this] { redraw({ViewRegion::basicSetting}); });
    // The monitoring progress and its end show on the General page.
    if (m_services.table)
        connect(&m_services.table->operations().monitorLogs(), &MonitorLogController::regionChanged, this,
                [this](const QString &region) {
                    if (region == ViewRegion::basicSetting)
                        emit regionChanged(region);
                });
}

PcSettingController::~PcSettingController() {
    if (ServiceRegistry::find<PcSettingController>() == this)
        ServiceRegistry::remove<PcSettingController>();
}

PcSettingController *PcSettingController::to() {
    return ServiceRegistry::find<PcSettingController>();
}

ConfigService *PcSettingController::config() const {
    return m_services.config ? m_services.config : ConfigService::to();
}

void PcSettingController::redraw(std::initializer_list<QLatin1String> regions) {
    for (const QLatin1String &region : regions)
        emit regionChanged(region);
}

bool PcSettingController::store(const QString &errorLog, const std::function<void()> &change, int successDelayMs) {
    ui().showLoading();
    bool stored = false;
    try {
        change();
        ui().loadingSuccess({}, successDelayMs);
        stored = true;
    } catch (const std::exception &error) {
        Logger::log(errorLog + errorText(error));
        ui().loadingError(failureText(error));
    }
    ui().dismissLoading();
    return stored;
}

void PcSettingController::confirmDelete(const QString &message, std::function<void()> onOk) {
    // The answer may come after the page is gone.
    QPointer<PcSettingController> self(this);
    ui().confirm(QStringLiteral("确认删除"), message, true, [self, onOk = std::move(onOk)](bool ok) {
        if (ok && self)
            onOk();
    });
}

bool PcSettingController::requireTargetPlace() {
    if (targetPlace())
        return true;
    ui().alert(QStringLiteral("注意"), QStringLiteral("请先选择一个场地"));
    return false;
}

// --- lifecycle ---

void PcSettingController::onInit() {
    if (m_services.theme)
        m_themeMode = ThemeModeStore::toText(m_services.theme->themeMode());
    if (m_themeMode.isEmpty())
        m_themeMode = QStringLiteral("Light");
    else
        m_themeMode[0] = m_themeMode[0].toUpper(); // the store says "dark", the drop-down "Dark"
    try {
        const QString language = AppSettings::language.stored().value_or(QString());
        if (!language.isEmpty())
            m_languageCode = language;
        m_tempUnit = AppSettings::tempUnit.get() == 2 ? 2 : 1; // a first opening stores Celsius
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("读取设置出现异常: ") + QString::fromUtf8(error.what()));
    }
    ServiceRegistry::put<PcSettingController>(this);
    loadLoginCredentialsSettings();
    redraw({ViewRegion::pcSetting, ViewRegion::leftNav, ViewRegion::basicSetting, ViewRegion::placeSetting,
            ViewRegion::scanIpSetting, ViewRegion::warningSetting, ViewRegion::loginCredentialsSetting});
}

void PcSettingController::onClose() {
    m_editingPool.reset();
    if (ServiceRegistry::find<PcSettingController>() == this)
        ServiceRegistry::remove<PcSettingController>();
}

// --- frame ---

const QList<PcSettingCategoryModel> &PcSettingController::categoryList() {
    static const QList<PcSettingCategoryModel> list{
        {0, QStringLiteral("基础设置")}, {1, QStringLiteral("场地设置")}, {2, QStringLiteral("扫描IP设置")},
        {3, QStringLiteral("矿池设置")}, {4, QStringLiteral("预警设置")}, {5, QStringLiteral("调度设置")},
        {6, QStringLiteral("登陆设置")},
    };
    return list;
}

void PcSettingController::onCategoryTap(int index) {
    if (index < 0 || index >= categoryList().size())
        return;
    m_selectedCategoryIndex = index;
    m_tempPlaceId.clear();
    reloadTempLists();
    redraw({ViewRegion::leftNav, ViewRegion::scanIpSetting, ViewRegion::warningSetting, ViewRegion::scheduleSetting});
}

void PcSettingController::onPageChanged(int index) {
    if (index < 0 || index >= categoryList().size() || index == m_selectedCategoryIndex)
        return;
    m_selectedCategoryIndex = index;
    redraw({ViewRegion::leftNav});
}

// --- the chosen farm ---

void PcSettingController::switchTmpPlace(const QString &placeId) {
    Logger::log(QStringLiteral("场地临时切换 tempPlaceId = ") + placeId);
    m_tempPlaceId = placeId;
    reloadTempLists();
    redraw({ViewRegion::scanIpSetting, ViewRegion::warningSetting, ViewRegion::scheduleSetting});
}

void PcSettingController::reloadTempLists() {
    if (m_tempPlaceId.isEmpty()) {
        m_tempSegmentList.reset();
        m_tempTriggerList.reset();
        m_tempScheduleList.reset();
        return;
    }
    m_tempSegmentList = places().getSegmentListByPlaceId(m_tempPlaceId);
    m_tempTriggerList = places().triggers().getTriggerListByPlaceId(m_tempPlaceId);
    m_tempScheduleList = places().schedules().getScheduleListByPlaceId(m_tempPlaceId);
}

std::optional<Place> PcSettingController::targetPlace() const {
    if (m_tempPlaceId.isEmpty())
        return places().currentPlace();
    for (const Place &place : places().placeList())
        if (place.id == m_tempPlaceId)
            return place;
    return std::nullopt;
}

QList<Segment> PcSettingController::visibleSegments() const {
    return m_tempSegmentList ? *m_tempSegmentList : places().segmentList();
}

QList<TriggerModel> PcSettingController::visibleTriggers() const {
    return m_tempTriggerList ? *m_tempTriggerList : places().triggers().currPlaceTriggerList();
}

QList<ScheduleModel> PcSettingController::visibleSchedules() const {
    return m_tempScheduleList ? *m_tempScheduleList : places().schedules().currPlaceScheduleList();
}

// --- Mining Farms ---

QList<Place> PcSettingController::placeList() const {
    return places().placeList();
}

QString PcSettingController::currentPlaceId() const {
    return places().currentPlaceId();
}

void PcSettingController::changeCurrentPlace(const QString &placeId) {
    // The machine table reloads itself when the current farm changes.
    store(QStringLiteral("changeCurrentPlace 切换场地出现异常 - "), [&] { places().changeCurrentPlace(placeId); });
    redraw({ViewRegion::placeSetting, ViewRegion::scanIpSetting});
}

void PcSettingController::openPlaceSheet() {
    ui().openSheet(SheetId::placeSettings);
}

void PcSettingController::delPlace(const Place &place) {
    confirmDelete(QStringLiteral("删除场地后,对应的扫描网段也将会被删除"), [this, place] {
        store(QStringLiteral("delPlace 删除场地出现异常 - "), [&] { places().doDelPlace(place); });
        if (m_tempPlaceId == place.id) {
            m_tempPlaceId.clear();
            reloadTempLists();
        }
        redraw({ViewRegion::placeSetting, ViewRegion::scanIpSetting});
    });
}

bool PcSettingController::addPlace(const QString &name, const QString &description) {
    if (name.trimmed().isEmpty())
        return false;
    // A new farm does not become current; names need not be unique.
    const Place place{QUuid::createUuid().toString(QUuid::Id128), name, description};
    const bool stored = store(
        QStringLiteral("addPlace 添加场地出现异常 - "),
        [&] {
            places().doAddPlace(place);
            Logger::log(QStringLiteral("addPlace 添加场地参数  ") + place.toString());
        },
        500);
    if (!stored)
        return false;
    redraw({ViewRegion::placeSetting, ViewRegion::scanIpSetting});
    ui().closeSheet(SheetId::placeSettings);
    return true;
}

// --- IP Segments ---

void PcSettingController::openSegmentSheet() {
    ui().openSheet(SheetId::scanIpSettings);
    redraw({ViewRegion::scanIpCurrentPlace});
}

QString PcSettingController::segmentSheetTitleFarm() const {
    const QString prompt = Translate::text(QStringLiteral("请输入新扫描网段"));
    const std::optional<Place> place = targetPlace();
    if (!place)
        return prompt;
    return prompt + QStringLiteral(" (") + Translate::text(QStringLiteral("场地")) + QStringLiteral(": ") +
           place->placeName + QLatin1Char(')');
}

std::optional<QString> PcSettingController::segmentError(const QString &text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("该字段为必填项");
    return HiUtils::validatorSegment(text);
}

void PcSettingController::enableSegment(const QString &segment, bool flag) {
    Logger::log(QStringLiteral("点击了IP是否启用的开关: ") + segment + QStringLiteral(" value : [") + flagText(flag) +
                QLatin1Char(']'));
    store(QStringLiteral("enableSegment 网段开关出现异常 - "),
          [&] { places().enableSegment(m_tempPlaceId, segment, flag); });
    redraw({ViewRegion::scanIpSetting});
}

void PcSettingController::doDelSegment(const QString &segment) {
    confirmDelete(QStringLiteral("确认删除网段吗"), [this, segment] {
        store(QStringLiteral("doDelSegment - 删除网段出现异常 "), [&] {
            Logger::log(QStringLiteral("点击了删除网段条目 ") + segment);
            places().delNetworkSegment(m_tempPlaceId, segment);
        });
        redraw({ViewRegion::scanIpSetting});
    });
}

bool PcSettingController::doAddSegment(const QString &segment, const QString &description) {
    if (!requireTargetPlace())
        return false;
    const QString text = segment.trimmed();
    if (const std::optional<QString> invalid = segmentError(text)) {
        ui().alert(QStringLiteral("注意"), *invalid);
        return false;
    }
    const Place place = *targetPlace();
    std::optional<QString> refusal;
    ui().showLoading();
    try {
        // Validates, refuses a segment the farm already has, stores the addresses, then the segment.
        refusal = places().addSegmentWithAddresses(place, text, description);
        if (!refusal) {
            Logger::log(QStringLiteral("新增的网段保存完毕: ") + text + QLatin1Char(' ') + description.trimmed() +
                        QLatin1Char(' '));
            ui().loadingSuccess();
        }
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("doAddSegment 执行新增网段出现异常: ") + errorText(error));
        ui().loadingError(failureText(error));
        refusal = QString();
    }
    // A refusal goes at once: its alert must not sit over a "Loading…" that stored nothing.
    const bool refused = refusal && !refusal->isEmpty();
    if (refused)
        ui().dismissLoading(0);
    else
        ui().dismissLoading();
    if (refusal) {
        if (refused)
            ui().alert(QStringLiteral("注意"), *refusal);
        return false;
    }
    redraw({ViewRegion::scanIpSetting});
    ui().closeSheet(SheetId::scanIpSettings);
    return true;
}

// --- Login Credentials ---

void PcSettingController::loadLoginCredentialsSettings() {
    if (!m_services.home.loginDao)
        return;
    try {
        m_loginCredentialsList = m_services.home.loginDao->getLoginCredentialsList();
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("loadLoginCredentialsSettings 读取登陆设定出现异常 - ") + errorText(error));
    }
    redraw({ViewRegion::loginCredentialsSetting});
}

void PcSettingController::setCredentialMachineType(const QString &machineType) {
    m_credentialMachineType = machineType;
}

void PcSettingController::openCredentialSheet() {
    ui().openSheet(SheetId::loginCredentialsSettings);
}

void PcSettingController::doDelLoginCredentials(const QString &machineType) {
    confirmDelete(QStringLiteral("确认删除登陆设定吗"), [this, machineType] {
        store(QStringLiteral("doDelLoginCredentials 删除登陆设定出现异常 - "), [&] {
            Logger::log(QStringLiteral("点击了删除登陆设定条目 ") + machineType);
            m_services.home.loginDao->delLoginCredentials(machineType);
        });
        loadLoginCredentialsSettings();
    });
}

bool PcSettingController::doAddLoginCredentials(const QString &username, const QString &password) {
    for (const LoginCredentialsModel &entry : std::as_const(m_loginCredentialsList)) {
        if (entry.machineType == m_credentialMachineType) {
            ui().alert(QStringLiteral("注意"), QStringLiteral("该机器类型已存在"));
            return false;
        }
    }
    if (username.isEmpty() || password.isEmpty())
        return false;
    LoginCredentialsModel record;
    record.machineType = m_credentialMachineType;
    record.username = username;
    record.password = password;
    const bool stored = store(
        QStringLiteral("doAddLoginCredentials 添加登陆设定出现异常 - "),
        [&] {
            Logger::log(QStringLiteral("添加登陆设定: ") + record.toString());
            m_services.home.loginDao->saveLoginCredentials(record);
        },
        500);
    if (!stored)
        return false;
    ui().closeSheet(SheetId::loginCredentialsSettings);
    m_credentialMachineType = QStringLiteral("1");
    loadLoginCredentialsSettings();
    return true;
}
