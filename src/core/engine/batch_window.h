#pragma once

#include "engine/batch_loop.h"
#include "engine/batch_workers.h"

#include <optional>
#include <vector>

// The common batch worker over one shard: up to `BatchStart::window` machines in flight at once on one loop,
// counted from the oldest whose result has not left yet, and results sent in shard order in blocks of at most
// BatchWorkers::kBlockSize machines, kBlockBytes of text, or kBlockAgeMs after the block's first entry.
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
    struct Slot {
        bool done = false;
        std::optional<QString> result; // absent: the machine reports nothing
    };

    void advance();
    void startMore();
    void ended(int index, std::optional<QString> result, bool paused, const QString &command);
    void pauseAfter(const QString &command);
    void takeReady();
    void armAgeTimer();
    void flush();

    const QList<ScanIpModel> &m_shard;
    const BatchStart &m_start;
    const WorkerContext &m_context;
    BatchLoop *m_loop = nullptr;
    std::vector<Slot> m_slots; // by shard index
    int m_next = 0;            // the next machine to start
    int m_cursor = 0;          // the next machine whose result goes into the block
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
