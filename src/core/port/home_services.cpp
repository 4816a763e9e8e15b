/*
 * Gathers the services the machine table's operations need from the registered singletons into one
 * plain struct, and reads the current scan settings through the place service.
 */
#include "home_services.h"

#include "service/db_service.h"
#include "service/place_service.h"

HomeServices HomeServices::registered(UiPort *ui) {
    DbService *db = DbService::to();
    return {PlaceService::to(),    db->machineDao.get(), db->scanIpDao.get(), ui, db->loginCredentialsDao.get(),
            db->scanStateDao.get()};
}

ScanSettings HomeServices::scanSettings() const {
    // Without a place service, the compiled-in defaults are returned.
    return place ? place->scan().scanSettings() : ScanSettings{};
}
