#pragma once

#include "controller/credential_setting_controller.h"
#include "controller/farm_setting_controller.h"
#include "controller/general_setting_controller.h"
#include "controller/pool_setting_controller.h"
#include "controller/schedule_setting_controller.h"
#include "controller/setting_context.h"
#include "controller/trigger_setting_controller.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// One category of the settings screen's left list.
struct PcSettingCategoryModel {
    int id = 0;
    QString name; // translation key
};

// The settings screen: its seven categories, the farm chosen in the farm drop-downs, and one controller per
// category that holds the actions of its page and sheets (general, farms and segments, pools, triggers,
// schedules, login credentials). Each action stores at once through the configuration stores, the
// login-credentials DAO or the configuration service, shows the loading overlay while it stores, logs its errors
// and tells the pages which regions to redraw. The desktop pages and rigwell-cli both drive it; it holds no
// widget. Main thread only.
class PcSettingController : public QObject {
    Q_OBJECT
public:
    using Services = SettingServices;

    explicit PcSettingController(Services services, QObject *parent = nullptr);
    ~PcSettingController() override;
    // The registered controller, or nullptr.
    static PcSettingController *to();

    // Reads the theme, language and temperature unit, loads the credentials, registers the controller and redraws.
    void onInit();
    void onClose();

    // --- the categories ---
    GeneralSettingController &general() { return m_general; }
    FarmSettingController &farms() { return m_farms; }
    PoolSettingController &pools() { return m_pools; }
    TriggerSettingController &triggers() { return m_triggers; }
    ScheduleSettingController &schedules() { return m_schedules; }
    CredentialSettingController &credentials() { return m_credentials; }

    // --- frame ---
    static const QList<PcSettingCategoryModel> &categoryList();
    int selectedCategoryIndex() const { return m_selectedCategoryIndex; }
    // The left list: resets the farm choice and shows the category.
    void onCategoryTap(int index);
    // The page switcher moved (keeps the farm choice).
    void onPageChanged(int index);

    // --- the farm of the segment, alert and schedule pages ---
    const QString &tempPlaceId() const { return m_context.tempPlaceId(); }
    void switchTmpPlace(const QString &placeId);
    // The farm of tempPlaceId when set, else the current farm; absent when neither exists.
    std::optional<Place> targetPlace() const { return m_context.targetPlace(); }

signals:
    void regionChanged(const QString &regionId);

private:
    SettingContext m_context;
    int m_selectedCategoryIndex = 0;
    GeneralSettingController m_general;
    FarmSettingController m_farms;
    PoolSettingController m_pools;
    TriggerSettingController m_triggers;
    ScheduleSettingController m_schedules;
    CredentialSettingController m_credentials;
};
