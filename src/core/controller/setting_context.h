#pragma once

#include "app/theme_mode_store.h"
#include "model/place.h"
#include "port/home_services.h"

#include <QLatin1String>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>

class ConfigService;
class PcHomeController;
class PlaceService;
class UiPort;
struct UiText;

// Applies and reports the window's theme; the desktop implements it, the command line has none.
class ThemeChooser {
public:
    virtual ~ThemeChooser() = default;
    virtual ThemeMode themeMode() const = 0;
    // Applies the mode and stores it; false when it could not be stored.
    virtual bool setThemeMode(ThemeMode mode) = 0;
};

// What the settings screen is given.
struct SettingServices {
    HomeServices home;                 // place, machineDao, loginDao and ui are used
    PcHomeController *table = nullptr; // auto-scan timer, table rebuild, monitoring; null on the command line
    ThemeChooser *theme = nullptr;     // null on the command line
    ConfigService *config = nullptr;   // language; the registered one when null
};

// What the settings screen's category controllers share: the services, the person, the farm chosen in the farm
// drop-downs of the segment, alert and schedule pages, and the way to ask the pages to redraw. Main thread only.
class SettingContext {
public:
    SettingContext(SettingServices services, std::function<void(const QString &)> redraw);

    const SettingServices &services() const { return m_services; }
    PlaceService &places() const { return *m_services.home.place; }
    UiPort &ui() const { return *m_services.home.ui; }

    void redraw(std::initializer_list<QLatin1String> regions) const;
    // Runs one change behind the loading overlay: success when it returns, else the error logged after `errorLog`
    // and shown; the overlay is dismissed either way. True when the change went through.
    bool store(const QString &errorLog, const std::function<void()> &change, int successDelayMs = 0) const;
    // The standard delete confirmation; `onOk` runs only for "确定", and only while `owner` lives (the answer may
    // come after the page is gone).
    void confirmDelete(QObject *owner, const QString &message, std::function<void()> onOk) const;
    // What the person is told when a change could not be stored, and what the log says of it.
    static UiText failureText(const std::exception &error);
    static QString errorText(const std::exception &error);

    // --- the chosen farm ---
    const QString &tempPlaceId() const { return m_tempPlaceId; }
    void setTempPlaceId(const QString &placeId) { m_tempPlaceId = placeId; }
    // The farm of tempPlaceId when set, else the current farm; absent when neither exists.
    std::optional<Place> targetPlace() const;
    // The farm whose rows the pages show: the chosen one when set, else the current one (its id).
    QString shownPlaceId() const;
    // Tells the person there is no farm to add to; true when there is a target farm.
    bool requireTargetPlace() const;

private:
    SettingServices m_services;
    std::function<void(const QString &)> m_redraw;
    QString m_tempPlaceId;
};
