#include "db_service.h"

#include "app/service_registry.h"
#include "db/hi_db_manager.h"

DbService *DbService::to() {
    return ServiceRegistry::find<DbService>();
}

void DbService::init() {
    manager = HiDBManager::instance(QStringLiteral("machine_log_table"));
    machineDao = std::make_unique<MachineLogDao>(manager);
    scanIpDao = std::make_unique<ScanIpDao>(manager);
    loginCredentialsDao = std::make_unique<LoginCredentialsDao>(manager);
    scanStateDao = std::make_unique<ScanStateDao>(manager);
    manager->useWriteAheadLog();
}
