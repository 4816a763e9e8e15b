#pragma once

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
    int switchModePauseMs = 1000; // the switch-mode worker's pause after every request
};

// The routines of the batch commands. Each walks its shard one machine after the other and reports one result
// per machine ({"key": address, "value": result}) in blocks of at most 100 machines.
namespace BatchWorkers {

constexpr int kBlockSize = 100;
constexpr int kRebootPauseMs = 100;   // before a final reboot
constexpr int kFallbackDelayMs = 200; // thread delay when the setting could not be read

// The common worker: every machine gets the batch's commands in its kind's form, placeholders filled, each
// request retried; the result is the reply to its last command, "未响应" or "失败".
void isolateMultiPing(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context);
// The switch-mode worker: single requests with a pause after each, replies judged as success or "失败".
void isolateMultiSwitchMode(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context);

// The result of one machine in the common worker, or absent when its last command was left out.
std::optional<QString> runCommonMachine(const ScanIpModel &item, const BatchStart &start, const WorkerContext &context);
std::optional<QString> runSwitchModeMachine(const ScanIpModel &item, const BatchStart &start,
                                            const WorkerContext &context);

} // namespace BatchWorkers
