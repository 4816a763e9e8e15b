#pragma once

#include "engine/batch_workers.h"
#include "engine/machine_operation.h"
#include "engine/upgrade_worker.h"
#include "model/scan_settings.h"

#include <QObject>
#include <memory>
#include <vector>

// Runs batches of commands on machines, with nobody at a screen: it starts each batch's workers, owns the batch
// while it runs, logs what the machines replied, and tells its listeners the results and how each batch ended.
// Several batches may run at once, each with its own workers and lists. What a person sees of a batch (the
// in-progress sheet, the summary, the failures) is its listeners' business.
class BatchService : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Common,     // every machine gets the commands in its kind's form; machines of other kinds are skipped
        Free,       // the operator's own command, sent as typed to every machine
        SwitchMode, // the switch-mode worker: one machine at a time, a pause after every request
    };

    explicit BatchService(QObject *parent = nullptr);
    ~BatchService() override;

    // Starts a batch over `shards` with the worker window and thread delay of `settings` (read by the caller when the
    // batch starts). Null when `commands` is empty for a kind that needs commands: nothing starts then. A batch whose
    // workers cannot start has ended as cancelled (batchFinished) and is reported by startFailed before this returns.
    MachineOperation *start(Kind kind, const QList<QList<ScanIpModel>> &shards, const QStringList &commands,
                            const ScanSettings &settings, bool useDefaultMachineGateway = false);
    // The firmware upgrade over the shards given (at most three workers); `upgrade.commands` is replaced by
    // `commands`. Null when `commands` is empty.
    MachineOperation *startUpgrade(const QList<QList<ScanIpModel>> &shards, const QStringList &commands,
                                   UpgradeStart upgrade);

    int runningCount() const { return int(m_batches.size()); }
    // Cancels every running batch quietly (closing the program): no batchFinished.
    void cancelAll();

    // Time-out of every request; miners get 5 s, tests use less. Likewise the switch-mode pause.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setSwitchModePauseMs(int ms) { m_switchModePauseMs = ms; }

    // Logs one block's results as they arrived.
    static void logResults(const QList<MachineResult> &results);

signals:
    // The results of one block of a batch, in the worker's order.
    void resultsArrived(MachineOperation *batch, const QList<MachineResult> &results);
    // A batch has ended; it is released from the event loop right after.
    void batchFinished(MachineOperation *batch, const MachineOperationOutcome &outcome);
    // The workers of a batch could not start.
    void startFailed(MachineOperation *batch);

private:
    MachineOperation *launch(const QList<QList<ScanIpModel>> &shards, const MachineOperation::Routine &routine);
    void finished(MachineOperation *batch, const MachineOperationOutcome &outcome);
    BatchStart startMessage(const QStringList &commands, int workers, const ScanSettings &settings) const;

    std::vector<std::unique_ptr<MachineOperation>> m_batches;
    int m_timeoutMs = 5000;
    int m_switchModePauseMs = 1000;
};
