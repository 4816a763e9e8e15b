#pragma once

#include "engine/batch_loop.h"
#include "engine/batch_workers.h"
#include "engine/machine_result.h"

#include <optional>

// The common batch worker over one shard: up to `BatchStart::window` machines in flight at once on one loop, started
// in shard order, and results sent as machines end, in blocks of at most BatchWorkers::kBlockSize machines,
// kBlockBytes of text, or kBlockAgeMs after the block's first entry. A machine that waits out its time-outs holds
// only its own place in the window, never the results of the machines after it.
//
// A machine whose whole list is a reboot (a reboot or wake of a Tessel miner) starts only once the machines before
// it have ended, runs alone, and the next machine waits the thread delay after it: a row of miners never restarts
// at once, so such a batch keeps one machine in flight per worker.
class BatchWindow {
public:
    BatchWindow(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context);

    // Returns when every machine has ended and its result has gone, or at once when the batch stops.
    void run();

private:
    void advance();
    void startMore();
    void ended(MachineResult result, bool paused, const QString &command);
    void pauseAfter(const QString &command);
    // Counts one more machine of the shard as ended, with its result when it has one.
    void record(std::optional<MachineResult> result);
    void armAgeTimer();
    void flush();

    const QList<ScanIpModel> &m_shard;
    const BatchStart &m_start;
    const WorkerContext &m_context;
    BatchLoop *m_loop = nullptr;
    int m_next = 0;  // the next machine to start
    int m_ended = 0; // machines whose result (or lack of one) is recorded
    int m_inFlight = 0;
    bool m_holding = false; // a lone reboot runs, or its pause has not passed yet
    bool m_advancing = false;
    bool m_advanceAgain = false;

    MachineResultBlock m_block;
    int m_blockMachines = 0; // machines the block stands for, with or without a result
    qint64 m_blockBytes = 0;
    BatchLoop::Clock::time_point m_blockFirstAt;
    std::optional<BatchLoop::TimerId> m_ageTimer;
};
