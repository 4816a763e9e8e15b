#pragma once

#include "controller/batch_failures.h"
#include "engine/batch_workers.h"
#include "engine/machine_operation.h"
#include "engine/upgrade_worker.h"
#include "port/home_services.h"
#include "port/view_regions.h"

#include <QObject>
#include <memory>
#include <vector>

class MachineTableState;

// Runs batches of commands on machines and reports how they went: the in-progress sheet, the workers, the
// success and failure lists and the summary with the failed machines one click away. Several batches may run at
// once, each with its own workers and lists.
class BatchCommandRunner : public QObject {
    Q_OBJECT
public:
    BatchCommandRunner(HomeServices services, MachineTableState *table, QObject *parent = nullptr);
    ~BatchCommandRunner() override;

    // The common runner. `devicesList` holds the shards, `cmdList` the commands every machine gets. The summary
    // shows when `showSnackBar` is true; the sheet `closeSheetId` closes when the batch ends. An empty command list
    // is refused with an alert (and the sheet closes); null is returned then.
    MachineOperation *multiCommonAction(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList,
                                        bool showSnackBar = true,
                                        const QString &closeSheetId = QString(SheetId::inProgress));
    // Change pool and change IP: the summary always shows and closes `closeSheetId` (change IP opens no in-progress
    // sheet: its own sheet closes).
    MachineOperation *multiChangePoolAction(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList,
                                            const QString &closeSheetId = QString(SheetId::inProgress)) {
        return multiCommonAction(devicesList, cmdList, true, closeSheetId);
    }
    // The switch-mode runner: its own worker; the summary closes the switch-mode sheet.
    MachineOperation *multiSwitchModeAction(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList);
    // The firmware upgrade: at most three workers (the shards given), no summary, no sheet closed; the owner hears
    // the workers' "begins" through the operation's specificArrived. `start.commands` is replaced by `cmdList`.
    MachineOperation *multiUpgradeAction(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList,
                                         UpgradeStart start);
    // Free commands: no empty-list check, no summary, no sheet closed; the results go to `onResults`.
    MachineOperation *multiCommandAction(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList);

    // Logs one block's results; the sorting itself happens as the results arrive.
    static void parseResult(const QList<MachineResult> &results);
    void showSnackMessage(const QStringList &successList, const QStringList &failList);
    // The summary of a batch: successes, failures, and the machines skipped with why; "Check" opens the list of
    // failed and skipped machines with their reasons.
    void showSnackMessage(const MachineOperationOutcome &outcome);
    void showDelayDialog();

    // The failed and skipped machines the "Check" sheet shows (those of the summary it was opened from).
    const QList<BatchFailure> &shownFailures() const { return m_shownFailures; }
    // From that sheet: the table shows only those machines; or the list goes to a CSV file in a folder the
    // operator picks.
    void showFailuresInTable();
    void exportFailures();

    // Splits items as the scan splits addresses and logs how many shards they make.
    static QList<QList<ScanIpModel>> shardsOf(const QList<ScanIpModel> &items);

    int runningCount() const { return int(m_batches.size()); }
    // Cancels every running batch (closing the program).
    void cancelAll();

    // The manual-settings flag of the change-IP sheet, read when a batch starts.
    void setUseDefaultMachineGateway(bool on) { m_useDefaultMachineGateway = on; }
    bool useDefaultMachineGateway() const { return m_useDefaultMachineGateway; }
    // Time-out of every request; miners get 5 s, tests use less. Likewise the switch-mode pause.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setSwitchModePauseMs(int ms) { m_switchModePauseMs = ms; }

signals:
    void regionChanged(const QString &regionId);
    // The results of one block of a batch, decoded, in the worker's order.
    void resultsArrived(MachineOperation *batch, const QList<MachineResult> &results);
    void batchFinished(MachineOperation *batch, const MachineOperationOutcome &outcome);

private:
    enum class Worker { Common, Free, SwitchMode };
    struct Batch {
        std::unique_ptr<MachineOperation> operation;
        bool showSnackBar = true;
        QString closeSheetId;
    };
    MachineOperation *run(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList, Worker worker,
                          bool showSnackBar, const QString &closeSheetId);
    MachineOperation *launch(const QList<QList<ScanIpModel>> &devicesList, const MachineOperation::Routine &routine,
                             bool showSnackBar, const QString &closeSheetId);
    void finished(MachineOperation *operation, const MachineOperationOutcome &outcome);
    static void logStart(const QString &runner, const QList<QList<ScanIpModel>> &devicesList,
                         const QStringList &cmdList);
    // An empty command list: the alert, and the sheet closes (when one is named). True when refused.
    bool refusedAsEmpty(const QStringList &cmdList, const QString &closeSheetId);
    void showFailures(const QStringList &failList);
    void openFailures(const QList<BatchFailure> &failures);
    BatchStart startMessage(const QStringList &cmdList, int workers) const;

    HomeServices m_services;
    MachineTableState *m_table;
    std::vector<Batch> m_batches;
    QList<BatchFailure> m_shownFailures;
    bool m_useDefaultMachineGateway = false;
    int m_timeoutMs = 5000;
    int m_switchModePauseMs = 1000;
};
