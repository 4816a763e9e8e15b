// The General page of the settings screen: scan interval and loop, worker count, theme, language, temperature unit
// and the log-monitoring row.
#include "controller/pc_setting_controller.h"

#include "app/app_settings.h"
#include "app/logger.h"
#include "app/temperature_unit.h"
#include "controller/home_operations.h"
#include "controller/monitor_log_controller.h"
#include "controller/pc_home_controller.h"
#include "controller/unattended_work.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/config_service.h"
#include "service/place_service.h"

#include <QDir>

// These getters read the scan settings store on every call, so nothing here can go stale after a
// store write.
QList<int> PcSettingController::autoScanList() const {
    return places().scan().autoScanList();
}

int PcSettingController::autoScanSelectedValue() const {
    return places().scan().autoScanSelectedValue();
}

bool PcSettingController::enableScanLoop() const {
    return places().scan().enableScanLoop();
}

void PcSettingController::changeAutoScan(int minutes) {
    // The running timer keeps its interval; the screen only offers the change while the loop is off.
    store(QStringLiteral("changeAutoScan 修改自动扫描间隔出现异常 - "),
          [&] { places().scan().changeAutoScan(minutes); });
    // The redraw runs even when storing failed, so the page rereads whatever the store holds.
    redraw({ViewRegion::basicSetting});
}

void PcSettingController::switchAutoScanLoop(bool flag) {
    const bool stored = store(QStringLiteral("switchAutoScanLoop 自动扫描配置出现异常 - "),
                              [&] { places().scan().updateScanLoop(flag); });
    // The timer is started or stopped only when the flag was stored, so the loop never runs
    // against a setting that was not kept.
    if (stored) {
        Logger::log(QStringLiteral("自动扫描配置: flag: ") + (flag ? QStringLiteral("true") : QStringLiteral("false")));
        // Without the home controller only the setting is written, and no timer is touched.
        if (m_services.table) {
            if (flag)
                m_services.table->unattended().startScanTimer();
            else
                m_services.table->unattended().stopScanTimer();
        }
    }
    redraw({ViewRegion::basicSetting});
}

QList<int> PcSettingController::threadCountList() const {
    return places().scan().threadCountList();
}

int PcSettingController::threadCountSelectedValue() const {
    return places().scan().threadCountSelectedValue();
}

void PcSettingController::changeThreadCount(int count) {
    store(QStringLiteral("changeThreadCount 修改线程数量出现异常 - "),
          [&] { places().scan().changeAutoScanThreadCount(count); });
    // The page redraws whether or not the count was stored.
    redraw({ViewRegion::basicSetting});
}

QStringList PcSettingController::themeList() {
    return {QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")};
}

void PcSettingController::changeTheme(const QString &name) {
    const std::optional<ThemeMode> mode = ThemeModeStore::fromText(name);
    // The name must parse and also be one of the three offered names; otherwise nothing changes
    // and nothing redraws.
    if (!mode || !themeList().contains(name))
        return;
    // The chosen name is kept before the theme service is called, so the page shows it even when
    // saving fails.
    m_themeMode = name;
    // The window takes the theme even when the choice could not be kept for the next start.
    if (m_services.theme && !m_services.theme->setThemeMode(*mode))
        ui().alert(QStringLiteral("注意"), QStringLiteral("主题未保存"));
    redraw({ViewRegion::basicSetting});
}

QList<QPair<QString, QString>> PcSettingController::languageList() {
    return {{QStringLiteral("zh"), QStringLiteral("中文")},
            {QStringLiteral("en"), QStringLiteral("English")},
            {QStringLiteral("system"), QStringLiteral("System")}};
}

void PcSettingController::changeLanguage(const QString &code) {
    // Only the codes listed in languageList pass (zh, en and system); an unknown code returns
    // before the config service is reached.
    const auto known = [&] {
        for (const auto &[option, label] : languageList())
            if (option == code)
                return true;
        return false;
    };
    if (!known())
        return;
    // config() can be null; the switch is then only logged and the page is not redrawn.
    ConfigService *service = config();
    if (!service) {
        Logger::log(QStringLiteral("changeLanguage 没有配置服务, 语言未切换 ") + code);
        return;
    }
    // "system" follows the computer's language for this run and forgets the stored choice.
    if (!store(QStringLiteral("changeLanguage 切换语言出现异常 - "), [&] { service->chooseLanguage(code); }))
        return;
    // The code is kept and the home table rebuilt only after chooseLanguage succeeded.
    m_languageCode = code;
    if (m_services.table)
        m_services.table->refreshDataSource();
    redraw({ViewRegion::pcSetting, ViewRegion::leftNav, ViewRegion::basicSetting});
}

QList<QPair<int, QString>> PcSettingController::tempUnitList() {
    return {{1, QStringLiteral(" °C ")}, {2, QStringLiteral(" °F ")}};
}

void PcSettingController::changeTempUnit(int unit) {
    // Only 1 (°C) and 2 (°F) are accepted, matching tempUnitList.
    if (unit != 1 && unit != 2)
        return;
    if (!store(QStringLiteral("changeTempUnit 修改温度单位出现异常 - "), [&] { AppSettings::tempUnit.set(unit); }))
        return;
    // m_tempUnit changes only after AppSettings took the value, so the page never shows a unit
    // that was not stored.
    m_tempUnit = unit;
    if (m_services.table)
        m_services.table->refreshDataSource(); // the temperature columns change unit
    redraw({ViewRegion::pcSetting, ViewRegion::leftNav, ViewRegion::basicSetting});
}

// This reads the stored unit, not m_tempUnit; any stored value other than 2 shows °C.
QString PcSettingController::getTempUnit() const {
    return TemperatureUnit::stored() == 2 ? QStringLiteral("°F") : QStringLiteral("°C");
}

void PcSettingController::openLogFolder() {
    // The folder is resolved against the process's working directory.
    const QString folder = QDir::currentPath() + QStringLiteral("/Documents/machine_logs");
    QDir().mkpath(folder); // the file manager cannot open a folder that is not there yet
    if (!ui().openLocalFile(folder))
        Logger::log(QStringLiteral("openLogFolder 无法打开日志路径 ") + folder);
}

// This is false without the home controller, and monitorProgress then reports 0.
bool PcSettingController::isMonitoring() const {
    return m_services.table && m_services.table->operations().monitorLogs().isMonitoring();
}

double PcSettingController::monitorProgress() const {
    return m_services.table ? m_services.table->operations().monitorLogs().monitorProgress() : 0;
}

void PcSettingController::stopMonitorLog() {
    if (m_services.table)
        m_services.table->operations().monitorLogs().stopMonitorLog();
    // The page redraws even without the home controller, so the monitoring row is refreshed
    // anyway.
    redraw({ViewRegion::basicSetting});
}
