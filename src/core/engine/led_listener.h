#pragma once

#include "engine/worker_pass.h"
#include "model/scan_ip_model.h"

#include <QList>

// What every LED listener of one listening session gets besides its machines.
struct LedListenStart {
    int timeoutMs = 5000; // connect and reply time-out of every LED query
    int pollPauseMs = 50; // between two queries
};

// The LED listeners of change IP: each polls its machines' identification LED in turn until the operator has lit
// every one of them, or the session stops.
namespace LedListener {

// The value reported with the address of a machine found lit.
inline const QString litValue = QStringLiteral("on");

// Asks the machines for their LED state one after the other, round and round, `pollPauseMs` apart. A machine found
// lit leaves the list, gets its LED switched off and is reported as a result {address, "on"} at once. Its name goes
// first, as a worker-specific message. Returns when
// the list is empty or the pass stops (the stop also cuts short the request in flight).
void isolateWhilePing(QList<ScanIpModel> items, const LedListenStart &start, const WorkerContext &context);

} // namespace LedListener
