#include "desktop_pages.h"

#include "app/service_registry.h"
#include "controller/pc_home_controller.h"
#include "home/pc_home_page.h"
#include "main_page.h"
#include "main_window.h"
#include "qt_ui_port.h"

void installDesktopPages(MainWindow &window) {
    // The home controller lives as long as the window; pages come and go with the layouts.
    auto *home = new PcHomeController(HomeServices::registered(&window.uiPort()), &window);
    ServiceRegistry::put(home);
    home->onInit();
    QtUiPort *ui = &window.uiPort();
    window.mainPage()->setHomePageFactory([home, ui] { return new PcHomePage(*home, *ui); });
}
