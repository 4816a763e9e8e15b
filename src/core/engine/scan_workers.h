#pragma once

#include "engine/worker_pass.h"
#include "model/scan_ip_model.h"

#include <QList>

// The routines of the two scan passes. Each walks its shard one address after the other, asks
// every address the query commands of its miner family and reports the raw replies in blocks
// of 100 entries: the JSON text of {"key": address, "value": [reply texts]}.
namespace ScanWorkers {

constexpr int kBlockSize = 100;
constexpr qint64 kBlockBytes = 1024 * 1024;
constexpr int kTimeoutMs = 5000;

// Tessel pass: "estats", then version, pools and ip replies; "未响应" when the first is silent.
void isolatePing(const QList<ScanIpModel> &addresses, const WorkerContext &context, int timeoutMs = kTimeoutMs);
// Antminer pass: stats, then pools.
void isolatePingAntminer(const QList<ScanIpModel> &addresses, const WorkerContext &context, int timeoutMs = kTimeoutMs);

} // namespace ScanWorkers
