/*
 * Owns every controller behind the home screen's machine operations and wires them together. One
 * BatchCommandRunner is created and handed to the six command flows so they share it; monitor log,
 * export and console opener get only the services and views they use. The regionChanged signals of
 * the runner and six controllers are forwarded as this object's regionChanged, and the pool
 * controller's poolSettingsRequested is forwarded likewise. resetSheets and stopAll act on the
 * owned controllers.
 */
#include "home_operations.h"

#include "controller/batch_command_runner.h"
#include "controller/change_ip_controller.h"
#include "controller/change_pool_controller.h"
#include "controller/export_controller.h"
#include "controller/miner_console_opener.h"
#include "controller/monitor_log_controller.h"
#include "controller/send_command_controller.h"
#include "controller/simple_command_flow.h"
#include "controller/switch_mode_controller.h"
#include "controller/upgrade_controller.h"

// Each child gets the same services value and table pointer; only export also receives the column
// layout and the detail refresh.
HomeOperations::HomeOperations(HomeServices services, MachineTableState *table, ColumnLayout *columns,
                               MachineDetailRefresh *detail, QObject *parent)
    : QObject(parent), m_runner(std::make_unique<BatchCommandRunner>(services, table)),
      m_simple(std::make_unique<SimpleCommandFlow>(services, table, m_runner.get())),
      m_sendCommand(std::make_unique<SendCommandController>(table, m_runner.get())),
      m_changePool(std::make_unique<ChangePoolController>(services, table, m_runner.get())),
      m_switchMode(std::make_unique<SwitchModeController>(services, table, m_runner.get())),
      m_changeIp(std::make_unique<ChangeIpController>(services, table, m_runner.get())),
      m_upgrade(std::make_unique<UpgradeController>(services, table, m_runner.get())),
      m_monitorLog(std::make_unique<MonitorLogController>(services, table)),
      m_export(std::make_unique<ExportController>(services, table, columns, detail)),
      m_console(std::make_unique<MinerConsoleOpener>(services)) {
    connect(m_runner.get(), &BatchCommandRunner::regionChanged, this, &HomeOperations::regionChanged);
    connect(m_sendCommand.get(), &SendCommandController::regionChanged, this, &HomeOperations::regionChanged);
    connect(m_changePool.get(), &ChangePoolController::regionChanged, this, &HomeOperations::regionChanged);
    connect(m_switchMode.get(), &SwitchModeController::regionChanged, this, &HomeOperations::regionChanged);
    connect(m_changeIp.get(), &ChangeIpController::regionChanged, this, &HomeOperations::regionChanged);
    connect(m_upgrade.get(), &UpgradeController::regionChanged, this, &HomeOperations::regionChanged);
    connect(m_monitorLog.get(), &MonitorLogController::regionChanged, this, &HomeOperations::regionChanged);
    connect(m_changePool.get(), &ChangePoolController::poolSettingsRequested, this,
            &HomeOperations::poolSettingsRequested);
}

// Defined here rather than in the header so that each owned type is complete where its unique_ptr
// is destroyed.
HomeOperations::~HomeOperations() = default;

// Clears the six sheet-backed controllers; the simple command flow, export and console opener are
// not reset here.
void HomeOperations::resetSheets() {
    m_sendCommand->reset();
    m_changePool->reset();
    m_switchMode->reset();
    m_changeIp->reset();
    m_upgrade->reset();
    m_monitorLog->reset();
}

// Resets the change-IP sheet before cancelling the runner's batches, then stops log monitoring;
// the other sheets are left as they are.
void HomeOperations::stopAll() {
    m_changeIp->reset();
    m_runner->cancelAll();
    m_monitorLog->stopMonitorLog();
}
