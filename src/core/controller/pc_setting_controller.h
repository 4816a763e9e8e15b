#pragma once

#include "app/theme_mode_store.h"
#include "model/login_credentials_model.h"
#include "model/place.h"
#include "model/pool_model.h"
#include "model/schedule_model.h"
#include "model/segment.h"
#include "model/trigger_model.h"
#include "port/home_services.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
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

// One category of the settings screen's left list.
struct PcSettingCategoryModel {
    int id = 0;
    QString name; // translation key
};

// The six texts of the pool sheet, as typed.
struct PoolFields {
    QString name, worker, pool1, pool2, pool3, password;
};

// What the schedule sheet holds when Save is pressed.
struct ScheduleDraft {
    QString action = QStringLiteral("1"); // scheduleActionListTxt key
    int hour = 0;
    int minute = 0;
    QStringList weekdays; // chosen SCHEDULE_WEEK_LIST keys, any order
    QString countText;    // as typed
};

// The settings screen: its seven categories, the farm chosen in the farm drop-downs, and every action of its pages
// and sheets. Each action stores at once through PlaceService, the login-credentials DAO or the configuration
// service, shows the loading overlay while it stores, logs its errors and tells the pages which regions to redraw.
// The desktop pages and rigwell-cli both drive it; it holds no widget. Main thread only.
class PcSettingController : public QObject {
    Q_OBJECT
public:
    struct Services {
        HomeServices home;                 // place, machineDao, loginDao and ui are used
        PcHomeController *table = nullptr; // auto-scan timer, table rebuild, monitoring; null on the command line
        ThemeChooser *theme = nullptr;     // null on the command line
        ConfigService *config = nullptr;   // language; the registered one when null
    };

    explicit PcSettingController(Services services, QObject *parent = nullptr);
    ~PcSettingController() override;
    // The registered controller, or nullptr.
    static PcSettingController *to();

    // Reads the theme, language and temperature unit, loads the credentials, registers the controller and redraws.
    void onInit();
    void onClose();

    // --- frame ---
    static const QList<PcSettingCategoryModel> &categoryList();
    int selectedCategoryIndex() const { return m_selectedCategoryIndex; }
    // The left list: resets the farm choice and shows the category.
    void onCategoryTap(int index);
    // The page switcher moved (keeps the farm choice).
    void onPageChanged(int index);

    // --- the farm of the segment, alert and schedule pages ---
    const QString &tempPlaceId() const { return m_tempPlaceId; }
    void switchTmpPlace(const QString &placeId);
    // The farm of tempPlaceId when set, else the current farm; absent when neither exists.
    std::optional<Place> targetPlace() const;
    // The rows of the three pages: the chosen farm's when one is chosen, else the current farm's.
    QList<Segment> visibleSegments() const;
    QList<TriggerModel> visibleTriggers() const;
    QList<ScheduleModel> visibleSchedules() const;

    // --- General ---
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
    QString getTempUnit() const;
    // The log folder in the desktop's file manager.
    void openLogFolder();
    bool isMonitoring() const;
    double monitorProgress() const;
    void stopMonitorLog();

    // --- Mining Farms ---
    QList<Place> placeList() const;
    QString currentPlaceId() const;
    void changeCurrentPlace(const QString &placeId);
    void openPlaceSheet();
    // After the confirmation: the farm with its segments, triggers, schedules and addresses.
    void delPlace(const Place &place);
    // The farm sheet's Save; false (nothing stored) when the name is empty.
    bool addPlace(const QString &name, const QString &description);

    // --- IP Segments ---
    void openSegmentSheet();
    // The first line of the segment sheet: the prompt, and the target farm's name when there is one.
    QString segmentSheetTitleFarm() const;
    // The live check of the segment field: absent when valid, else the message key.
    static std::optional<QString> segmentError(const QString &text);
    void enableSegment(const QString &segment, bool flag);
    void doDelSegment(const QString &segment);
    // The segment sheet's Save; true when the segment and its addresses were stored (the sheet closes then).
    bool doAddSegment(const QString &segment, const QString &description);

    // --- Login Credentials ---
    const QList<LoginCredentialsModel> &loginCredentialsList() const { return m_loginCredentialsList; }
    void loadLoginCredentialsSettings();
    const QString &credentialMachineType() const { return m_credentialMachineType; }
    void setCredentialMachineType(const QString &machineType);
    void openCredentialSheet();
    void doDelLoginCredentials(const QString &machineType);
    // The credential sheet's Save; true when stored.
    bool doAddLoginCredentials(const QString &username, const QString &password);

    // --- Mining Pools ---
    QList<PoolModel> poolList() const;
    // Opens the pool sheet empty (absent) or filled with a profile to edit.
    void openPoolSheet(const std::optional<PoolModel> &editing = std::nullopt);
    const std::optional<PoolModel> &editingPool() const { return m_editingPool; }
    void copyPool(const PoolModel &pool);
    void delPool(const PoolModel &pool);
    // Save ("保存") or change ("更改") on the pool sheet; false (nothing stored) when a field is empty.
    bool addPool(const PoolFields &fields);
    bool editPool(const PoolModel &profile, const PoolFields &fields);

    // --- Alert Threshold ---
    const QString &selectedAttribute() const { return m_selectedAttribute; }
    const QString &selectedCondition() const { return m_selectedCondition; }
    const QString &selectedPoolIndex() const { return m_selectedPoolIndex; }
    void setSelectedAttribute(const QString &key);
    void setSelectedCondition(const QString &key);
    void setSelectedPoolIndex(const QString &index);
    // Back to what a fresh sheet shows (Pool, Not equal, the first profile), after a save or a close.
    void resetTriggerChoices();
    void openTriggerSheet();
    // The temperature field's live check: required, then a number ("请输入数字").
    static std::optional<QString> triggerValueError(const QString &text);
    // "Attribute Condition Value" as the table shows it, temperatures in the display unit.
    QString triggerDescription(const TriggerModel &trigger) const;
    void doEnableTrigger(const TriggerModel &trigger, bool flag);
    void doDelTrigger(const TriggerModel &trigger);
    // The trigger sheet's Save; `valueText` is the typed temperature (ignored for a pool trigger).
    bool doAddTrigger(const QString &valueText);

    // --- Schedule ---
    // "新增": opens the schedule sheet only while the auto-scan loop is on and the farm's data is fresh.
    void openScheduleSheet();
    // The count field's live check: "该字段为必填项", "请输入数字", "请大于1".
    static std::optional<QString> countError(const QString &text);
    // The schedule sheet's action drop-down: logs the chosen action (the sheet keeps it until Save).
    void changeScheduleAction(const QString &action);
    // "每天" for all seven days, else the weekday keys joined by ", " (each translated by the page).
    static QStringList repeatKeys(const ScheduleModel &schedule);
    QList<double> threadDelayList() const;
    double threadDelay() const;
    void changeThreadDelay(double seconds);
    void doEnableSchedule(const ScheduleModel &schedule, bool flag);
    void doDelSchedule(const ScheduleModel &schedule);
    // The schedule sheet's Save: checks, builds the schedule and its expression, stores it and starts its job.
    // True when stored and started (the sheet closes then).
    bool scheduleCheckAndSave(const ScheduleDraft &draft);

signals:
    void regionChanged(const QString &regionId);

private:
    PlaceService &places() const { return *m_services.home.place; }
    UiPort &ui() const { return *m_services.home.ui; }
    ConfigService *config() const;
    bool fahrenheit() const { return m_tempUnit == 2; }
    void redraw(std::initializer_list<QLatin1String> regions);
    // What the person is told when a change could not be stored.
    static UiText failureText(const std::exception &error);
    // Runs one change behind the loading overlay: success when it returns, else the error logged after `errorLog`
    // and shown; the overlay is dismissed either way. True when the change went through.
    bool store(const QString &errorLog, const std::function<void()> &change, int successDelayMs = 0);
    // The standard delete confirmation; `onOk` runs only for "确定".
    void confirmDelete(const QString &message, std::function<void()> onOk);
    // The chosen farm's lists again after a change (absent while no farm is chosen).
    void reloadTempLists();
    // Tells the person there is no farm to add to; true when there is a target farm.
    bool requireTargetPlace();

    Services m_services;
    int m_selectedCategoryIndex = 0;
    QString m_tempPlaceId;
    std::optional<QList<Segment>> m_tempSegmentList;
    std::optional<QList<TriggerModel>> m_tempTriggerList;
    std::optional<QList<ScheduleModel>> m_tempScheduleList;
    QString m_themeMode = QStringLiteral("Light");
    QString m_languageCode = QStringLiteral("en");
    int m_tempUnit = 1;
    QList<LoginCredentialsModel> m_loginCredentialsList;
    QString m_credentialMachineType = QStringLiteral("1");
    std::optional<PoolModel> m_editingPool;
    QString m_selectedAttribute = QStringLiteral("1");
    QString m_selectedCondition = QStringLiteral("4");
    QString m_selectedPoolIndex = QStringLiteral("0");
};
