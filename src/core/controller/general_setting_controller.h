#pragma once

#include "controller/setting_context.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

// The General page: the scan interval and loop, the worker count, theme, language, temperature unit and the
// log-monitoring row. Main thread only.
class GeneralSettingController : public QObject {
public:
    explicit GeneralSettingController(SettingContext &context, QObject *parent = nullptr);

    // Reads the theme, language and temperature unit (a first opening stores Celsius).
    void load();

    QList<int> autoScanList() const;
    int autoScanSelectedValue() const;
    bool enableScanLoop() const;
    void changeAutoScan(int minutes);
    void switchAutoScanLoop(bool flag);
    QList<int> threadCountList() const;
    int threadCountSelectedValue() const;
    void changeThreadCount(int count);

    static QStringList themeList(); // "Light", "Dark", "System"
    const QString &themeMode() const { return m_themeMode; }
    void changeTheme(const QString &name);
    // "zh", "en" or "system" with their untranslated labels.
    static QList<QPair<QString, QString>> languageList();
    const QString &languageCode() const { return m_languageCode; }
    void changeLanguage(const QString &code);
    // {1, " °C "}, {2, " °F "}
    static QList<QPair<int, QString>> tempUnitList();
    int tempUnit() const { return m_tempUnit; }
    void changeTempUnit(int unit);
    // "°C" unless "tempUnitKey" holds 2, then "°F".
    static QString getTempUnit();

    // The log folder in the desktop's file manager.
    void openLogFolder();
    bool isMonitoring() const;
    double monitorProgress() const;
    void stopMonitorLog();

private:
    ConfigService *config() const;

    SettingContext &m_context;
    QString m_themeMode = QStringLiteral("Light");
    QString m_languageCode = QStringLiteral("en");
    int m_tempUnit = 1;
};
