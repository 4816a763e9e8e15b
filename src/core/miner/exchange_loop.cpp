/*
 * Runs many miner exchanges on one thread, each as a small state machine. An exchange goes
 * Connecting → Writing → Reading → Finishing, or through BackingOff when the system runs short of
 * descriptors or memory. Every exchange and timer is keyed by an id from one counter. Each has at
 * most one entry in the shared m_deadlines queue, and handleDeadline reads it according to the
 * current state: a time-out, a retry, a timer, or the delivery of a result. finish never calls
 * `done` directly; it queues a deadline, and deliver runs `done` from run().
 */
#include "exchange_loop.h"

#include "miner/tcp_utils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Exchanges and timers draw ids from one counter that starts at 1, so id 0 can mark the stop
// descriptor's epoll events without clashing.
constexpr quint64 kStopId = 0; // exchange and timer ids start at 1
// One buffer of this size serves every recv of every exchange; each exchange appends its bytes to
// its own `collected`.
constexpr qsizetype kReadChunkBytes = 64 * 1024;
constexpr int kEventsPerWait = 256;
// Back-off doubles from 20 ms and stops growing at 1000 ms: 20, 40, 80, 160, 320, 640, 1000, 1000,
// and so on.
constexpr int kFirstBackOffMs = 20;
constexpr int kLongestBackOffMs = 1000;

// Errors of a busy machine or network, not of the miner: the connect is tried again later.
bool isResourceError(int error) {
    return error == ENOBUFS || error == EAGAIN || error == ENOMEM || error == EMFILE || error == ENFILE;
}

ExchangeLoop::Clock::time_point after(int ms) {
    // A negative time-out is clamped to zero, which makes the deadline "now".
    return ExchangeLoop::Clock::now() + std::chrono::milliseconds(std::max(0, ms));
}

} // namespace

// An exchange lives in m_exchanges until deliver removes it. `deadline` points into m_deadlines
// and is valid only while hasDeadline is set, so setDeadline can erase it directly. replyDeadline
// is kept apart so that finish can wait it out after the queued entry has changed.
struct ExchangeLoop::Exchange {
    enum class State { BackingOff, Connecting, Writing, Reading, Finishing };

    quint64 id = 0;
    Request request;
    Callbacks callbacks;
    State state = State::Connecting;
    int fd = -1;
    quint32 watched = 0; // the events registered with epoll, 0 while not registered
    qsizetype written = 0;
    QByteArray collected;
    std::optional<QByteArray> reply;
    Clock::time_point replyDeadline;
    int backOffMs = 0;
    bool hasDeadline = false;
    Deadlines::iterator deadline;
};

ExchangeLoop::ExchangeLoop(int stopFd) : m_stopFd(stopFd), m_readBuffer(kReadChunkBytes, Qt::Uninitialized) {
    m_epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epollFd < 0)
        throw std::system_error(errno, std::generic_category(), "epoll_create1");
    if (m_stopFd >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kStopId;
        if (::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_stopFd, &event) != 0) {
            const int error = errno;
            ::close(m_epollFd);
            throw std::system_error(error, std::generic_category(), "epoll_ctl");
        }
    }
}

ExchangeLoop::~ExchangeLoop() {
    for (auto &[id, exchange] : m_exchanges)
        closeSocket(*exchange);
    ::close(m_epollFd);
}

void ExchangeLoop::start(Request request, Callbacks callbacks) {
    auto owned = std::make_unique<Exchange>();
    Exchange &exchange = *owned;
    exchange.id = m_nextId++;
    exchange.request = std::move(request);
    exchange.callbacks = std::move(callbacks);
    // The exchange is stored before connecting because connectSocket may end it at once through
    // finish, which queues its delivery under this id.
    m_exchanges.emplace(exchange.id, std::move(owned));
    connectSocket(exchange);
}

void ExchangeLoop::callAt(Clock::time_point at, std::function<void()> action) {
    const quint64 id = m_nextId++;
    // Timers share the deadline queue with exchanges; handleDeadline tells them apart by looking
    // in m_timers first.
    m_timers.emplace(id, std::move(action));
    m_deadlines.emplace(at, id);
}

bool ExchangeLoop::run() {
    epoll_event events[kEventsPerWait];
    while (!m_exchanges.empty()) {
        const int ready = ::epoll_wait(m_epollFd, events, kEventsPerWait, nextWaitMs());
        // With EINTR, ready is -1, so no events are handled and only the deadlines that are due
        // get processed.
        if (ready < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "epoll_wait");
        for (int i = 0; i < ready; ++i) {
            // A stop returns at once and leaves the remaining events and exchanges unhandled; the
            // destructor closes their sockets.
            if (events[i].data.u64 == kStopId)
                return false;
            handleEvent(events[i].data.u64);
        }
        const Clock::time_point now = Clock::now();
        // Each due entry is erased before it is handled, because handlers add deadlines of their
        // own. A deadline added for "now", such as the one finish queues, is handled in this same
        // pass.
        while (!m_deadlines.empty() && m_deadlines.begin()->first <= now) {
            const quint64 id = m_deadlines.begin()->second;
            m_deadlines.erase(m_deadlines.begin());
            handleDeadline(id);
        }
    }
    return true;
}

int ExchangeLoop::nextWaitMs() const {
    if (m_deadlines.empty())
        return -1;
    // Rounded up: waking a little late is harmless, waking early would spin until the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadlines.begin()->first - Clock::now()).count();
    // For example, 1.2 ms left becomes 2. A deadline already past gives 0, so epoll_wait returns
    // at once.
    return int(std::clamp<long long>(left, 0, INT_MAX));
}

void ExchangeLoop::handleEvent(quint64 id) {
    const auto found = m_exchanges.find(id);
    if (found == m_exchanges.end())
        return; // ended by an earlier event of the same wait
    Exchange &exchange = *found->second;
    switch (exchange.state) {
    case Exchange::State::Connecting: {
        int error = 0;
        socklen_t length = sizeof error;
        // After a non-blocking connect, writability only says the attempt ended. SO_ERROR holds 0
        // for success or else the error.
        if (::getsockopt(exchange.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        onConnectResult(exchange, error);
        break;
    }
    case Exchange::State::Writing:
        writeCommand(exchange);
        break;
    case Exchange::State::Reading:
        readReply(exchange);
        break;
    case Exchange::State::BackingOff:
    case Exchange::State::Finishing:
        break;
    }
}

void ExchangeLoop::handleDeadline(quint64 id) {
    // The action is moved out and its entry erased before it runs, so the action can add timers
    // without touching this entry.
    if (const auto timer = m_timers.find(id); timer != m_timers.end()) {
        const std::function<void()> action = std::move(timer->second);
        m_timers.erase(timer);
        action();
        return;
    }
    const auto found = m_exchanges.find(id);
    if (found == m_exchanges.end())
        return;
    Exchange &exchange = *found->second;
    // run() has already erased the queue entry, so the stored iterator must not be used again.
    exchange.hasDeadline = false;
    const Request &request = exchange.request;
    switch (exchange.state) {
    case Exchange::State::BackingOff:
        connectSocket(exchange);
        break;
    case Exchange::State::Connecting:
        TcpUtils::logConnectFailure(request.host, request.port,
                                    QStringLiteral("Connection timed out after %1 ms").arg(request.connectTimeoutMs));
        finish(exchange, std::nullopt);
        break;
    case Exchange::State::Writing:
        TcpUtils::logConnectFailure(request.host, request.port,
                                    QStringLiteral("Write timed out after %1 ms").arg(request.replyTimeoutMs));
        finish(exchange, std::nullopt);
        break;
    case Exchange::State::Reading:
        finish(exchange, std::nullopt); // silence until the reply time-out
        break;
    case Exchange::State::Finishing:
        deliver(id);
        break;
    }
}

void ExchangeLoop::connectSocket(Exchange &exchange) {
    const Request &request = exchange.request;
    const auto fail = [&](const QString &error) {
        TcpUtils::logConnectFailure(request.host, request.port, error);
        finish(exchange, std::nullopt);
    };
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (request.port < 1 || request.port > 65535)
        return fail(QStringLiteral("Invalid port"));
    address.sin_port = htons(quint16(request.port));
    // Only dotted IPv4 text is accepted; a host name is refused before any socket is made.
    if (::inet_pton(AF_INET, request.host.toLatin1().constData(), &address.sin_addr) != 1)
        return fail(QStringLiteral("Invalid IPv4 address"));

    exchange.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (exchange.fd < 0)
        return isResourceError(errno) ? backOff(exchange) : fail(TcpUtils::errorText(errno));
    // A non-blocking connect can complete at once. Otherwise EINPROGRESS means epoll will report
    // the outcome as writability.
    if (::connect(exchange.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return onConnectResult(exchange, 0);
    if (errno != EINPROGRESS)
        return onConnectResult(exchange, errno);
    exchange.state = Exchange::State::Connecting;
    if (!watch(exchange, EPOLLOUT))
        return backOff(exchange);
    setDeadline(exchange, after(request.connectTimeoutMs));
}

void ExchangeLoop::onConnectResult(Exchange &exchange, int error) {
    if (error != 0) {
        if (isResourceError(error))
            return backOff(exchange);
        TcpUtils::logConnectFailure(exchange.request.host, exchange.request.port, TcpUtils::errorText(error));
        // `refused` runs before finish queues `done`, so callers learn of the refusal before they
        // see the empty reply.
        if (error == ECONNREFUSED && exchange.callbacks.refused)
            exchange.callbacks.refused();
        return finish(exchange, std::nullopt);
    }
    exchange.state = Exchange::State::Writing;
    exchange.backOffMs = 0;
    // The command gets the reply time-out to be taken, and the reply its own once the command is out.
    setDeadline(exchange, after(exchange.request.replyTimeoutMs));
    if (exchange.callbacks.connected)
        exchange.callbacks.connected();
    // The write is tried at once; EPOLLOUT is watched only when send would block.
    writeCommand(exchange);
}

void ExchangeLoop::writeCommand(Exchange &exchange) {
    const QByteArray &bytes = exchange.request.command;
    // `written` persists between calls, so a partial send resumes where it stopped when the socket
    // is writable again.
    while (exchange.written < bytes.size()) {
        const ssize_t n = ::send(exchange.fd, bytes.constData() + exchange.written,
                                 size_t(bytes.size() - exchange.written), MSG_NOSIGNAL);
        if (n > 0) {
            exchange.written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            TcpUtils::logConnectFailure(exchange.request.host, exchange.request.port, TcpUtils::errorText(errno));
            return finish(exchange, std::nullopt);
        }
        if (!watch(exchange, EPOLLOUT)) {
            TcpUtils::logConnectFailure(exchange.request.host, exchange.request.port, TcpUtils::errorText(errno));
            return finish(exchange, std::nullopt);
        }
        return;
    }
    exchange.state = Exchange::State::Reading;
    // The reply gets a full replyTimeoutMs counted from now. With 5000 ms, a command that took 300
    // ms to write still leaves 5000 ms for the reply.
    exchange.replyDeadline = after(exchange.request.replyTimeoutMs);
    setDeadline(exchange, exchange.replyDeadline);
    if (!watch(exchange, EPOLLIN)) {
        TcpUtils::logSocketFailure(exchange.request.host, exchange.request.port, TcpUtils::errorText(errno));
        // With waitOutDeadline set, delivery is held until replyDeadline, the same moment a silent
        // miner would end.
        finish(exchange, std::nullopt, true);
    }
}

void ExchangeLoop::readReply(Exchange &exchange) {
    const Request &request = exchange.request;
    for (;;) {
        const ssize_t n = ::recv(exchange.fd, m_readBuffer.data(), size_t(m_readBuffer.size()), 0);
        if (n > 0) {
            // The cap is checked before appending, so `collected` never grows past maxReplyBytes.
            if (exchange.collected.size() + n > TcpUtils::maxReplyBytes) {
                TcpUtils::logSocketFailure(
                    request.host, request.port,
                    QStringLiteral("Reply larger than %1 bytes, discarded").arg(TcpUtils::maxReplyBytes));
                if (exchange.callbacks.overflowed)
                    exchange.callbacks.overflowed();
                return finish(exchange, std::nullopt);
            }
            exchange.collected.append(m_readBuffer.constData(), n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // more later
        if (n < 0) {
            TcpUtils::logSocketFailure(request.host, request.port, TcpUtils::errorText(errno));
            return finish(exchange, std::nullopt, true);
        }
        // The miner closed its side: that is the end of the reply.
        std::optional<QByteArray> reply = TcpUtils::replyBytes(std::move(exchange.collected));
        // When replyBytes yields no reply, delivery also waits until the reply deadline.
        const bool tooShort = !reply.has_value();
        return finish(exchange, std::move(reply), tooShort);
    }
}

void ExchangeLoop::backOff(Exchange &exchange) {
    // The socket is closed so that connectSocket can make a fresh one when the back-off deadline
    // comes.
    closeSocket(exchange);
    exchange.state = Exchange::State::BackingOff;
    exchange.backOffMs =
        exchange.backOffMs == 0 ? kFirstBackOffMs : std::min(exchange.backOffMs * 2, kLongestBackOffMs);
    setDeadline(exchange, after(exchange.backOffMs));
}

void ExchangeLoop::setDeadline(Exchange &exchange, Clock::time_point at) {
    if (exchange.hasDeadline)
        m_deadlines.erase(exchange.deadline);
    exchange.deadline = m_deadlines.emplace(at, exchange.id);
    exchange.hasDeadline = true;
}

bool ExchangeLoop::watch(Exchange &exchange, quint32 events) {
    // No system call is made when the same events are already registered.
    if (exchange.watched == events)
        return true;
    epoll_event event{};
    event.events = events;
    event.data.u64 = exchange.id;
    // closeSocket sets watched to 0, so a retry's new socket is added, while a switch from
    // EPOLLOUT to EPOLLIN on the same socket is modified.
    const int operation = exchange.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    if (::epoll_ctl(m_epollFd, operation, exchange.fd, &event) != 0)
        return false;
    exchange.watched = events;
    return true;
}

void ExchangeLoop::closeSocket(Exchange &exchange) {
    if (exchange.fd >= 0)
        ::close(exchange.fd); // closing also removes it from the epoll set
    exchange.fd = -1;
    exchange.watched = 0;
}

void ExchangeLoop::finish(Exchange &exchange, std::optional<QByteArray> reply, bool waitOutDeadline) {
    closeSocket(exchange);
    exchange.collected.clear();
    // With the socket closed, no more events arrive for this id. The Finishing state makes
    // handleDeadline deliver rather than treat the deadline as a time-out.
    exchange.state = Exchange::State::Finishing;
    exchange.reply = std::move(reply);
    // Delivered from the deadline queue, never from inside the call that ended the exchange.
    setDeadline(exchange, waitOutDeadline ? exchange.replyDeadline : Clock::now());
}

void ExchangeLoop::deliver(quint64 id) {
    const auto found = m_exchanges.find(id);
    // This is reached only from a Finishing deadline, so the id is still present. The exchange is
    // moved out and erased before `done` runs, so `done` may start exchanges freely and
    // exchangesInFlight no longer counts it.
    std::unique_ptr<Exchange> exchange = std::move(found->second);
    m_exchanges.erase(found);
    if (exchange->callbacks.done)
        exchange->callbacks.done(std::move(exchange->reply));
}

qint64 ExchangeLoop::raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit); // when refused, the limit in force stays and is returned
        // The limit is read back instead of trusting setrlimit's result. RLIM_INFINITY is reported
        // as the largest qint64.
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return -1;
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<qint64>::max() : qint64(limit.rlim_cur);
}
