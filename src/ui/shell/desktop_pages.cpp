#include "desktop_pages.h"

#include "app/service_registry.h"
#include "compact/bottom_navigator.h"
#include "controller/pc_home_controller.h"
#include "controller/pc_navigator_controller.h"
#include "controller/pc_report_controller.h"
#include "controller/pc_setting_controller.h"
#include "home/pc_home_page.h"
#include "main_page.h"
#include "main_window.h"
#include "pc_navigator_page.h"
#include "qt_ui_port.h"
#include "report/pc_report_page.h"
#include "report/report_page.h"
#include "setting/pc_setting_page.h"
#include "setting/sheets/setting_sheets.h"
#include "style/theme_manager_chooser.h"

void installDesktopPages(MainWindow &window) {
    // The controllers live as long as the window; pages come and go with the layouts.
    auto *home = new PcHomeController(HomeServices::registered(&window.uiPort()), &window);
    ServiceRegistry::put(home);
    home->onInit();
    QtUiPort *ui = &window.uiPort();
    window.mainPage()->setHomePageFactory([home, ui] { return new PcHomePage(*home, *ui); });

    // The report of the current farm; it registers itself for lookup.
    const HomeServices homeServices = HomeServices::registered(ui);
    auto *report = new PcReportController({homeServices.place, homeServices.machineDao, &home->scanner()}, &window);
    window.mainPage()->setReportPageFactory([report] { return createPcReportPage(*report); });

    static ThemeManagerChooser themeChooser; // holds nothing; the theme itself lives in ThemeManager
    PcSettingController::Services services{HomeServices::registered(ui), home, &themeChooser, nullptr};
    auto *settings = new PcSettingController(services, &window);
    settings->onInit();
    SettingSheets::registerAll(*ui, *settings);
    window.mainPage()->setSettingsPageFactory([settings] { return new PcSettingPage(*settings); });
    // The narrow layout is built the first time the window is narrow, with view models over these controllers.
    window.mainPage()->setCompactLayoutFactory(
        [homeServices, home, report] { return new BottomNavigator(homeServices, *home, *report); });

    // "No pool profile yet" on the machine table leads to the settings destination's Mining Pools page.
    MainPage *mainPage = window.mainPage();
    QObject::connect(home, &PcHomeController::poolSettingsRequested, settings, [mainPage, settings] {
        if (PcNavigatorPage *desktop = mainPage->desktopPage())
            desktop->controller().handleScreenChanged(PcNavigatorController::settingsDestination);
        constexpr int miningPoolsCategory = 3; // id of "矿池设置" in the category list
        settings->onCategoryTap(miningPoolsCategory);
    });
}
