#pragma once

#include "controller/batch_failures.h"
#include "engine/batch_service.h"
#include "port/home_services.h"
#include "port/view_regions.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class MachineTableState;

// What the person sees of the batches: the in-progress sheet, the summary with the failed machines one click away,
// the failures sheet, the sheet a batch closes when it ends. The batches themselves run in the headless
// BatchService this presenter owns; its operations keep the names the screens, the command line and the tests call,
// and read the worker settings when a batch starts.
class BatchCommandRunner : public QObject {
    Q_OBJECT
public:
    BatchCommandRunner(HomeServices services, MachineTableState *table, QObject *parent = nullptr);
    ~BatchCommandRunner() override;

    // The batches, for work that runs with nobody at the screen (the schedules).
    BatchService &service() { return *m_service; }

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
    static void parseResult(const QList<MachineResult> &results) { BatchService::logResults(results); }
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

    // Splits items as the scan splits addresses, into as many shards as the worker-count setting allows, and logs how
    // many they make.
    QList<QList<ScanIpModel>> shardsOf(const QList<ScanIpModel> &items) const;

    int runningCount() const { return m_service->runningCount(); }
    // Cancels every running batch (closing the program).
    void cancelAll() { m_service->cancelAll(); }

    // The manual-settings flag of the change-IP sheet, read when a batch starts.
    void setUseDefaultMachineGateway(bool on) { m_useDefaultMachineGateway = on; }
    bool useDefaultMachineGateway() const { return m_useDefaultMachineGateway; }
    // Time-out of every request; miners get 5 s, tests use less. Likewise the switch-mode pause.
    void setTimeoutMs(int ms) { m_service->setTimeoutMs(ms); }
    void setSwitchModePauseMs(int ms) { m_service->setSwitchModePauseMs(ms); }

signals:
    void regionChanged(const QString &regionId);
    // The results of one block of a batch (any batch of the service, the schedules' too), in the worker's order.
    void resultsArrived(MachineOperation *batch, const QList<MachineResult> &results);
    void batchFinished(MachineOperation *batch, const MachineOperationOutcome &outcome);

private:
    // What a batch shows when it ends.
    struct Shown {
        bool summary = true;
        QString closeSheetId;
    };
    // Starts a batch through `start` and keeps what it shows; an empty command list (null) gets the alert, and the
    // sheet closes when one is named and `closeWhenRefused`.
    MachineOperation *present(const Shown &shown, const std::function<MachineOperation *()> &start,
                              bool closeWhenRefused = true);
    void finished(MachineOperation *batch, const MachineOperationOutcome &outcome);
    void showFailures(const QStringList &failList);
    void openFailures(const QList<BatchFailure> &failures);

    HomeServices m_services;
    MachineTableState *m_table;
    std::unique_ptr<BatchService> m_service;
    QHash<MachineOperation *, Shown> m_shown;
    std::optional<Shown> m_starting; // a batch whose workers cannot start ends before its start returns
    QList<BatchFailure> m_shownFailures;
    bool m_useDefaultMachineGateway = false;
};
