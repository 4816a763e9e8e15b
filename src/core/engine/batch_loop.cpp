#include "batch_loop.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>

namespace {

// Longest single idle wait: a context without a stop event still notices a stop within this.
constexpr int kIdleSliceMs = 50;

} // namespace

BatchLoop::BatchLoop(const WorkerContext &context) : m_context(context), m_exchanges(context.stopEventFd()) {}

void BatchLoop::start(ExchangeLoop::Request request, ExchangeLoop::Callbacks callbacks) {
    m_exchanges.start(std::move(request), std::move(callbacks));
}

BatchLoop::TimerId BatchLoop::after(int ms, std::function<void()> action) {
    const TimerId id{Clock::now() + std::chrono::milliseconds(std::max(0, ms)), m_nextTimer++};
    m_timers.emplace(id, std::move(action));
    // Wakes the exchange loop when exchanges are in flight; a wake-up for a timer already gone does nothing.
    m_exchanges.callAt(id.first, [this] { fireDue(); });
    return id;
}

void BatchLoop::cancel(const TimerId &id) {
    m_timers.erase(id);
}

bool BatchLoop::run() {
    for (;;) {
        if (!m_exchanges.run() || m_context.stopRequested())
            return false;
        fireDue(); // due ones whose wake-up came after the last exchange ended
        if (m_exchanges.exchangesInFlight() > 0)
            continue;
        if (m_timers.empty())
            return true;
        if (!waitUntil(m_timers.begin()->first.first))
            return false;
        fireDue();
    }
}

void BatchLoop::fireDue() {
    const Clock::time_point now = Clock::now();
    while (!m_timers.empty() && m_timers.begin()->first.first <= now) {
        const std::function<void()> action = std::move(m_timers.begin()->second);
        m_timers.erase(m_timers.begin());
        action(); // may start exchanges and add timers
    }
}

bool BatchLoop::waitUntil(Clock::time_point at) const {
    const int stopFd = m_context.stopEventFd();
    for (;;) {
        if (m_context.stopRequested())
            return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now()).count();
        if (left <= 0)
            return true;
        // With a stop event the whole wait is one poll, cut short when the event becomes readable.
        const int slice = int(std::min<long long>(left, stopFd >= 0 ? 60000 : kIdleSliceMs));
        pollfd entry{stopFd, POLLIN, 0};
        const int ready = ::poll(stopFd >= 0 ? &entry : nullptr, stopFd >= 0 ? 1 : 0, slice);
        if (ready > 0)
            return false;
        if (ready < 0 && errno != EINTR)
            return !m_context.stopRequested(); // cannot wait: let the timer go early rather than spin
    }
}
