/*
 * Builds the settings screen around one SettingContext that every category controller shares; the
 * context's redraw callback feeds this object's regionChanged signal. The constructor subscribes
 * to the place service and to its pool, trigger, schedule and scan stores, so changes made
 * elsewhere redraw the matching page. From the monitor-log controller it relays only the General
 * page's region. onInit loads the general values and the credentials, registers the controller and
 * redraws every page. onClose drops the pool being edited and unregisters the controller.
 */
#include "controller/pc_setting_controller.h"

#include "app/logger.h"
#include "app/service_registry.h"
#include "controller/home_operations.h"
#include "controller/monitor_log_controller.h"
#include "controller/pc_home_controller.h"
#include "port/view_regions.h"
#include "service/place_service.h"

// m_context is declared before the category controllers, so it is constructed first and each of
// them can take it. The trigger controller gets a callback that reads the unit each time it is
// called, and it is true when the General page's unit is 2 (°F).
PcSettingController::PcSettingController(Services services, QObject *parent)
    : QObject(parent), m_context(services, [this](const QString &region) { emit regionChanged(region); }),
      m_general(m_context, this), m_farms(m_context, this), m_pools(m_context, this),
      m_triggers(
          m_context, [this] { return m_general.tempUnit() == 2; }, this),
      m_schedules(m_context, this), m_credentials(m_context, this) {
    PlaceService &places = m_context.places();
    // Another screen (or the home page's farm switch) may change the farms; a chosen farm that was deleted is
    // forgotten.
    connect(&places, &PlaceService::placesChanged, this, [this] {
        // A chosen farm id whose place no longer resolves is reset to empty, so targetPlace falls
        // back to the current farm.
        if (!m_context.tempPlaceId().isEmpty() && !m_context.targetPlace().has_value())
            m_context.setTempPlaceId(QString());
        m_context.redraw({ViewRegion::placeSetting, ViewRegion::scanIpSetting, ViewRegion::scanIpCurrentPlace});
    });
    // Changes made by rigwell-cli or the daemon reach the screen too.
    connect(&places, &PlaceService::segmentsChanged, this, [this] { m_context.redraw({ViewRegion::scanIpSetting}); });
    connect(&places.pools(), &PoolStore::poolListChanged, this,
            [this] { m_context.redraw({ViewRegion::poolSetting}); });
    connect(&places.triggers(), &TriggerStore::triggerListChanged, this,
            [this] { m_context.redraw({ViewRegion::warningSetting}); });
    connect(&places.schedules(), &ScheduleStore::scheduleListChanged, this,
            [this] { m_context.redraw({ViewRegion::scheduleSetting}); });
    connect(&places.scan(), &ScanSettingsStore::scanSettingsChanged, this,
            [this] { m_context.redraw({ViewRegion::basicSetting}); });
    connect(&places.scan(), &ScanSettingsStore::enableScanLoopChanged, this,
            [this] { m_context.redraw({ViewRegion::basicSetting}); });
    // The monitoring progress and its end show on the General page.
    if (services.table)
        connect(&services.table->operations().monitorLogs(), &MonitorLogController::regionChanged, this,
                [this](const QString &region) {
                    // Only the General page's region is relayed; any other region the monitor
                    // controller names does not reach the settings pages.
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

void PcSettingController::onInit() {
    m_general.load();
    // Registration happens after m_general.load(), so to() finds this controller only once the
    // general values have been read.
    ServiceRegistry::put<PcSettingController>(this);
    m_credentials.loadLoginCredentialsSettings();
    m_context.redraw({ViewRegion::pcSetting, ViewRegion::leftNav, ViewRegion::basicSetting, ViewRegion::placeSetting,
                      ViewRegion::scanIpSetting, ViewRegion::warningSetting, ViewRegion::loginCredentialsSetting});
}

void PcSettingController::onClose() {
    m_pools.forgetEditingPool();
    if (ServiceRegistry::find<PcSettingController>() == this)
        ServiceRegistry::remove<PcSettingController>();
}

const QList<PcSettingCategoryModel> &PcSettingController::categoryList() {
    static const QList<PcSettingCategoryModel> list{
        {0, QStringLiteral("基础设置")}, {1, QStringLiteral("场地设置")}, {2, QStringLiteral("扫描IP设置")},
        {3, QStringLiteral("矿池设置")}, {4, QStringLiteral("预警设置")}, {5, QStringLiteral("调度设置")},
        {6, QStringLiteral("登陆设置")},
    };
    return list;
}

void PcSettingController::onCategoryTap(int index) {
    // Out-of-range taps change nothing; with seven categories, 7 or -1 is ignored.
    if (index < 0 || index >= categoryList().size())
        return;
    m_selectedCategoryIndex = index;
    // A tap clears the farm choice, so the segment, alert and schedule pages go back to the
    // current farm. onPageChanged keeps the choice.
    m_context.setTempPlaceId(QString());
    m_context.redraw(
        {ViewRegion::leftNav, ViewRegion::scanIpSetting, ViewRegion::warningSetting, ViewRegion::scheduleSetting});
}

void PcSettingController::onPageChanged(int index) {
    // The index already shown is also ignored, so an unchanged index emits no redraw.
    if (index < 0 || index >= categoryList().size() || index == m_selectedCategoryIndex)
        return;
    m_selectedCategoryIndex = index;
    m_context.redraw({ViewRegion::leftNav});
}

void PcSettingController::switchTmpPlace(const QString &placeId) {
    Logger::log(QStringLiteral("场地临时切换 tempPlaceId = ") + placeId);
    // Only the context's chosen farm changes here; this method leaves the place service's current
    // farm untouched.
    m_context.setTempPlaceId(placeId);
    m_context.redraw({ViewRegion::scanIpSetting, ViewRegion::warningSetting, ViewRegion::scheduleSetting});
}
