#pragma once

#include "engine/machine_result.h"
#include "engine/worker_pass.h"
#include "model/scan_ip_model.h"

#include <QList>
#include <QStringList>
#include <optional>

// What every worker of one batch gets besides its shard: the same commands for every machine and the
// settings of the moment the batch started (a worker cannot read the settings store).
struct BatchStart {
    QStringList commands;
    // The change-IP sheet's manual settings: with them off, a static-address command takes each machine's own
    // mask and gateway, and DNS commands are left out.
    bool useDefaultMachineGateway = false;
    // Pause after a machine whose only command is a reboot or wake; absent when the setting could not be read.
    std::optional<double> threadDelaySeconds;
    int timeoutMs = 5000;         // connect and reply time-out of every request
    int window = 1;               // machines of the shard the common worker keeps in flight at once
    int switchModePauseMs = 1000; // the switch-mode worker's pause after every request
    // The operator's own command: every machine gets it, whatever its kind has (no machine is skipped).
    bool sendAsTyped = false;
};

// The routines of the batch commands. Each reports one result per machine ({"key": address, "value": result}) in
// shard order, in blocks of at most 100 machines.
namespace BatchWorkers {

constexpr int kBlockSize = 100;
constexpr qint64 kBlockBytes = 1024 * 1024; // of text in one block
constexpr int kBlockAgeMs = 250;            // the common worker sends a block this long after its first entry
constexpr int kRebootPauseMs = 100;         // before a final reboot
constexpr int kFallbackDelayMs = 200;       // thread delay when the setting could not be read

// The common worker: every machine gets the batch's commands in its kind's form, placeholders filled, each
// request retried; the result is the reply to its last command, "未响应" or "失败". A window of machines is in
// flight at once on one exchange loop (see BatchWindow); a lone reboot or wake keeps one at a time.
void isolateMultiPing(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context);
// The switch-mode worker: single requests with a pause after each, replies judged as success or "失败". The pause
// after every request keeps it at one machine at a time, so it walks its shard with blocking requests.
void isolateMultiSwitchMode(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context);

// The result of one machine in the switch-mode worker: a reply that is neither "success" nor an "S" or "I" status
// fails it (the rest is not sent), a machine whose kind takes none of the commands is skipped; absent when stopped.
std::optional<MachineResult> runSwitchModeMachine(const ScanIpModel &item, const BatchStart &start,
                                                  const WorkerContext &context);

} // namespace BatchWorkers
