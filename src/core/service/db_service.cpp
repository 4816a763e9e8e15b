#include "db_service.h"

#include "app/file_lock.h"
#include "app/logger.h"
#include "app/private_files.h"
#include "app/service_registry.h"
#include "db/hi_db_manager.h"

#include <QFileInfo>

namespace {
constexpr int kSetupLockMs = 30000;
} // namespace

DbService *DbService::to() {
    return ServiceRegistry::find<DbService>();
}

void DbService::init() {
    const QString name = QStringLiteral("machine_log_table");
    // Making the file, its tables and their added columns is one step for all our processes: two programs started
    // at once on a new database would otherwise both add a column (one fails), or find the schema locked.
    const QString lockPath = HiDBManager::defaultPath(name) + QStringLiteral(".setup.lock");
    PrivateFiles::makeFolder(QFileInfo(lockPath).absolutePath());
    FileLock setup(lockPath);
    if (!setup.lock(kSetupLockMs))
        Logger::log(QStringLiteral("数据库初始化锁不可用, 继续: ") + setup.errorString());
    manager = HiDBManager::instance(name);
    machineDao = std::make_unique<MachineLogDao>(manager);
    scanIpDao = std::make_unique<ScanIpDao>(manager);
    loginCredentialsDao = std::make_unique<LoginCredentialsDao>(manager);
    scanStateDao = std::make_unique<ScanStateDao>(manager);
    manager->useWriteAheadLog();
}
