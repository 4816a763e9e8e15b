#pragma once

#include "engine/worker_pass.h"
#include "miner/exchange_loop.h"

#include <functional>
#include <map>
#include <utility>

// A batch worker's exchange loop with timers that also run while no exchange is in flight. ExchangeLoop::run()
// returns once its last exchange ends, but a batch keeps waiting then: the pause between the attempts of a request,
// before a final reboot, or after a machine that was only rebooted. Those timers live here; while exchanges run
// the loop wakes for them, and in between run() waits for the nearest one on the stop event, so a stop still
// ends every wait at once.
class BatchLoop {
public:
    using Clock = ExchangeLoop::Clock;
    using TimerId = std::pair<Clock::time_point, quint64>;

    explicit BatchLoop(const WorkerContext &context);

    void start(ExchangeLoop::Request request, ExchangeLoop::Callbacks callbacks);
    // Calls `action` from run() once `ms` milliseconds have passed; the id cancels it.
    TimerId after(int ms, std::function<void()> action);
    void cancel(const TimerId &id);

    // Runs until no exchange and no timer is left (true) or the batch stops (false).
    bool run();

private:
    void fireDue();
    bool waitUntil(Clock::time_point at) const; // false when the batch stopped meanwhile

    const WorkerContext &m_context;
    ExchangeLoop m_exchanges;
    std::map<TimerId, std::function<void()>> m_timers;
    quint64 m_nextTimer = 0;
};
