#pragma once

#include "engine/worker_pass.h"
#include "model/pool_model.h"
#include "model/scan_ip_model.h"
#include "model/trigger_model.h"

#include <QList>

// The scan's worker routine. A worker keeps a window of its shard's addresses in flight on one exchange loop and
// asks each address both ways with one connect: the connection that is accepted carries the Tessel "estats", and
// the other commands get their own connections (a miner closes after one reply). An address that refuses or never
// answers the connect is "未响应" for both families; a first reply past the reply cap is "未响应" too, its result
// marked `overflowed` (something answered there, only not a miner). The worker reads each address's replies as they
// are in (records, alert codes, the census state) and sends ScanBlocks to the main thread, one kind per miner family,
// each in shard order: the main thread only stores the records and counts.
namespace ScanWorkers {

constexpr int kBlockSize = 100;
constexpr qint64 kBlockBytes = 256 * 1024; // records and answers: every worker fills one block per family at once
constexpr int kBlockAgeMs = 250;
constexpr int kTimeoutMs = 5000;

struct Options {
    int timeoutMs = kTimeoutMs; // per connect and per reply
    int window = 1;             // addresses of the shard in flight at once, counted from the oldest not yet sent
};

// What the records are read with: the farm they belong to, and its enabled alert triggers with the pool profiles
// they compare against, as they were when the scan started.
struct Reading {
    QString placeId;
    QList<TriggerModel> triggers;
    QList<PoolModel> pools;
};

// Where the scan connects for one address: all it keeps of the address's row while the scan runs, a tenth of the
// row's size, which counts on a farm of tens of thousands of addresses.
struct Target {
    QString ip;
    int port = 0;
};

// The targets of the rows that have an address and a port, in order; each other row is logged and left out.
QList<Target> targetsOf(const QList<ScanIpModel> &rows);

// Tessel: "estats", then version, pools and ip replies (each or ""); "未响应" when the first is silent.
// Antminer: stats, then pools; "未响应" when the first is silent.
void isolatePing(const QList<Target> &addresses, const WorkerContext &context, const Options &options,
                 const Reading &reading = {});
// The same exchanges with the replies sent as the miners gave them, in MachineResultBlocks whose tag is the
// MinerFamily (as decoded text: "未响应" alone for an address that did not answer), for a look at what a farm answers.
void isolatePingReplies(const QList<Target> &addresses, const WorkerContext &context, const Options &options);

// The window of each of `workers` workers out of `totalWindow` addresses in flight, bounded by what the open-file
// limit leaves for sockets (an address holds at most two at once, one per family).
int windowPerWorker(int totalWindow, int workers);

} // namespace ScanWorkers
