#include "desktop_pages.h"

#include "app/service_registry.h"
#include "controller/pc_home_controller.h"
#include "home/pc_home_page.h"
#include "main_page.h"
#include "main_window.h"
#include "qt_ui_port.h"
#include "service/db_service.h"
#include "service/place_service.h"

void installDesktopPages(MainWindow &window) {
    DbService *db = DbService::to();
    // The home controller lives as long as the window; pages come and go with the layouts.
    PcHomeController::Services services;
    services.place = PlaceService::to();
    services.machineDao = db->machineDao.get();
    services.scanIpDao = db->scanIpDao.get();
    services.ui = &window.uiPort();
    auto *home = new PcHomeController(services, &window);
    ServiceRegistry::put(home);
    home->onInit();
    QtUiPort *ui = &window.uiPort();
    window.mainPage()->setHomePageFactory([home, ui] { return new PcHomePage(*home, *ui); });
}
