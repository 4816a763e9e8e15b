#pragma once

#include "port/home_services.h"

#include <QObject>
#include <memory>

class BatchCommandRunner;
class ChangeIpController;
class ChangePoolController;
class ColumnLayout;
class ExportController;
class MachineDetailRefresh;
class MachineTableState;
class MinerConsoleOpener;
class MonitorLogController;
class SendCommandController;
class SimpleCommandFlow;
class SwitchModeController;
class UpgradeController;

// The operations on the selected machines, each a controller of its own that its sheet (or the command line) is given
// once: fixed commands, free commands, change pool, switch mode, change IP, upgrade, log monitoring, the export and
// the miner's web console, with the batch runner they share.
class HomeOperations : public QObject {
    Q_OBJECT
public:
    HomeOperations(HomeServices services, MachineTableState *table, ColumnLayout *columns, MachineDetailRefresh *detail,
                   QObject *parent = nullptr);
    ~HomeOperations() override;

    BatchCommandRunner &batches() { return *m_runner; }
    SimpleCommandFlow &commonCommands() { return *m_simple; }
    SendCommandController &sendCommands() { return *m_sendCommand; }
    ChangePoolController &changePools() { return *m_changePool; }
    SwitchModeController &switchModes() { return *m_switchMode; }
    ChangeIpController &changeIps() { return *m_changeIp; }
    UpgradeController &upgrades() { return *m_upgrade; }
    MonitorLogController &monitorLogs() { return *m_monitorLog; }
    ExportController &exports() { return *m_export; }
    MinerConsoleOpener &consoles() { return *m_console; }

    // A sheet was closed: every sheet's inputs are emptied.
    void resetSheets();
    // The program closes: the change-IP round, every batch and the log monitoring end.
    void stopAll();

signals:
    void regionChanged(const QString &regionId);
    // Change pool found no pool profile: the operator is to be taken to the pool settings.
    void poolSettingsRequested();

private:
    std::unique_ptr<BatchCommandRunner> m_runner;
    std::unique_ptr<SimpleCommandFlow> m_simple;
    std::unique_ptr<SendCommandController> m_sendCommand;
    std::unique_ptr<ChangePoolController> m_changePool;
    std::unique_ptr<SwitchModeController> m_switchMode;
    std::unique_ptr<ChangeIpController> m_changeIp;
    std::unique_ptr<UpgradeController> m_upgrade;
    std::unique_ptr<MonitorLogController> m_monitorLog;
    std::unique_ptr<ExportController> m_export;
    std::unique_ptr<MinerConsoleOpener> m_console;
};
