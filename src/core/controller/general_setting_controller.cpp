/*
 * Runs the General settings page. Scan interval, loop and thread count go through the place
 * service's scan settings, the theme through the theme store, the language through the config
 * service, and the temperature unit through AppSettings. The controller keeps its own copies of
 * theme, language and unit for the page: load fills them, and each change updates them once it is
 * stored, except the theme copy, which changes before it is saved. When a machine table is
 * present, changes that affect it make it refresh or start or stop its scan timer, and changes
 * that get through end by redrawing the affected regions.
 */
#include "controller/general_setting_controller.h"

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

GeneralSettingController::GeneralSettingController(SettingContext &context, QObject *parent)
    : QObject(parent), m_context(context) {}

// Prefers the config service handed in with the services and falls back to ConfigService::to()
// otherwise; changeLanguage checks the result for null.
ConfigService *GeneralSettingController::config() const {
    return m_context.services().config ? m_context.services().config : ConfigService::to();
}

// Without a theme service, or with an empty text, the drop-down shows Light; only the first letter
// is raised, so a stored "dark" becomes "Dark", an entry of themeList.
void GeneralSettingController::load() {
    if (m_context.services().theme)
        m_themeMode = ThemeModeStore::toText(m_context.services().theme->themeMode());
    if (m_themeMode.isEmpty())
        m_themeMode = QStringLiteral("Light");
    else
        m_themeMode[0] = m_themeMode[0].toUpper(); // the store says "dark", the drop-down "Dark"
    // A throw stops this block where it happens, so the fields not yet read keep their values,
    // such as the defaults "en" and 1; an empty stored language also keeps the current code.
    try {
        const QString language = AppSettings::language.stored().value_or(QString());
        if (!language.isEmpty())
            m_languageCode = language;
        // Any stored value other than 2, for example 0 or 3, is shown as Celsius (1).
        m_tempUnit = AppSettings::tempUnit.get() == 2 ? 2 : 1; // a first opening stores Celsius
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("读取设置出现异常: ") + QString::fromUtf8(error.what()));
    }
}

QList<int> GeneralSettingController::autoScanList() const {
    return m_context.places().scan().autoScanList();
}

int GeneralSettingController::autoScanSelectedValue() const {
    return m_context.places().scan().autoScanSelectedValue();
}

bool GeneralSettingController::enableScanLoop() const {
    return m_context.places().scan().enableScanLoop();
}

void GeneralSettingController::changeAutoScan(int minutes) {
    // The running timer keeps its interval; the screen only offers the change while the loop is off.
    m_context.store(QStringLiteral("changeAutoScan 修改自动扫描间隔出现异常 - "),
                    [&] { m_context.places().scan().changeAutoScan(minutes); });
    m_context.redraw({ViewRegion::basicSetting});
}

// The timer is started or stopped only when the flag was stored and a machine table exists, so a
// failed store leaves a running loop as it was; the page redraws in both cases.
void GeneralSettingController::switchAutoScanLoop(bool flag) {
    const bool stored = m_context.store(QStringLiteral("switchAutoScanLoop 自动扫描配置出现异常 - "),
                                        [&] { m_context.places().scan().updateScanLoop(flag); });
    if (stored) {
        Logger::log(QStringLiteral("自动扫描配置: flag: ") + (flag ? QStringLiteral("true") : QStringLiteral("false")));
        if (m_context.services().table) {
            if (flag)
                m_context.services().table->unattended().startScanTimer();
            else
                m_context.services().table->unattended().stopScanTimer();
        }
    }
    m_context.redraw({ViewRegion::basicSetting});
}

QList<int> GeneralSettingController::threadCountList() const {
    return m_context.places().scan().threadCountList();
}

int GeneralSettingController::threadCountSelectedValue() const {
    return m_context.places().scan().threadCountSelectedValue();
}

// Like the interval, the count goes to the scan settings, and the page redraws whether or not it
// was stored.
void GeneralSettingController::changeThreadCount(int count) {
    m_context.store(QStringLiteral("changeThreadCount 修改线程数量出现异常 - "),
                    [&] { m_context.places().scan().changeAutoScanThreadCount(count); });
    m_context.redraw({ViewRegion::basicSetting});
}

QStringList GeneralSettingController::themeList() {
    return {QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")};
}

// The name must both parse as a ThemeMode and match a themeList entry exactly, so a lower-case
// "dark" is ignored even if fromText would accept it.
void GeneralSettingController::changeTheme(const QString &name) {
    const std::optional<ThemeMode> mode = ThemeModeStore::fromText(name);
    if (!mode || !themeList().contains(name))
        return;
    // The shown mode changes before saving is tried; if setThemeMode returns false, only an alert
    // follows.
    m_themeMode = name;
    // The window takes the theme even when the choice could not be kept for the next start.
    if (m_context.services().theme && !m_context.services().theme->setThemeMode(*mode))
        m_context.ui().alert(QStringLiteral("注意"), QStringLiteral("主题未保存"));
    m_context.redraw({ViewRegion::basicSetting});
}

QList<QPair<QString, QString>> GeneralSettingController::languageList() {
    return {{QStringLiteral("zh"), QStringLiteral("中文")},
            {QStringLiteral("en"), QStringLiteral("English")},
            {QStringLiteral("system"), QStringLiteral("System")}};
}

// Only the three codes of languageList pass; any other code returns with no redraw.
void GeneralSettingController::changeLanguage(const QString &code) {
    const auto known = [&] {
        for (const auto &[option, label] : languageList())
            if (option == code)
                return true;
        return false;
    };
    if (!known())
        return;
    ConfigService *service = config();
    if (!service) {
        Logger::log(QStringLiteral("changeLanguage 没有配置服务, 语言未切换 ") + code);
        return;
    }
    // "system" follows the computer's language for this run and forgets the stored choice.
    if (!m_context.store(QStringLiteral("changeLanguage 切换语言出现异常 - "), [&] { service->chooseLanguage(code); }))
        return;
    // The code is taken and the table's data source refreshed only after the config service has
    // stored the choice; the left navigation redraws too, for the new language.
    m_languageCode = code;
    if (m_context.services().table)
        m_context.services().table->refreshDataSource();
    m_context.redraw({ViewRegion::pcSetting, ViewRegion::leftNav, ViewRegion::basicSetting});
}

QList<QPair<int, QString>> GeneralSettingController::tempUnitList() {
    return {{1, QStringLiteral(" °C ")}, {2, QStringLiteral(" °F ")}};
}

// Only 1 (Celsius) and 2 (Fahrenheit), the keys of tempUnitList, are accepted; a failed store
// keeps the old unit and skips the redraw.
void GeneralSettingController::changeTempUnit(int unit) {
    if (unit != 1 && unit != 2)
        return;
    if (!m_context.store(QStringLiteral("changeTempUnit 修改温度单位出现异常 - "),
                         [&] { AppSettings::tempUnit.set(unit); }))
        return;
    m_tempUnit = unit;
    if (m_context.services().table)
        m_context.services().table->refreshDataSource(); // the temperature columns change unit
    m_context.redraw({ViewRegion::pcSetting, ViewRegion::leftNav, ViewRegion::basicSetting});
}

// Reads the stored unit through TemperatureUnit rather than m_tempUnit, which lets it be static
// and callable without a controller.
QString GeneralSettingController::getTempUnit() {
    return TemperatureUnit::stored() == 2 ? QStringLiteral("°F") : QStringLiteral("°C");
}

void GeneralSettingController::openLogFolder() {
    // The folder lies under the process's current working directory; mkpath creates any missing
    // parents and is harmless when the folder exists.
    const QString folder = QDir::currentPath() + QStringLiteral("/Documents/machine_logs");
    QDir().mkpath(folder); // the file manager cannot open a folder that is not there yet
    if (!m_context.ui().openLocalFile(folder))
        Logger::log(QStringLiteral("openLogFolder 无法打开日志路径 ") + folder);
}

// Without a machine table nothing counts as monitoring, and the progress reads 0.
bool GeneralSettingController::isMonitoring() const {
    return m_context.services().table && m_context.services().table->operations().monitorLogs().isMonitoring();
}

double GeneralSettingController::monitorProgress() const {
    return m_context.services().table ? m_context.services().table->operations().monitorLogs().monitorProgress() : 0;
}

// The redraw runs even without a table, so the monitoring row refreshes either way.
void GeneralSettingController::stopMonitorLog() {
    if (m_context.services().table)
        m_context.services().table->operations().monitorLogs().stopMonitorLog();
    m_context.redraw({ViewRegion::basicSetting});
}
