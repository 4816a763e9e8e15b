/*
 * Runs one epoll thread that accepts connections on its miners' API and web listeners, reads one
 * command per connection, hands it to the shared miner under the core's mutex, and writes the
 * reply shaped by that miner's fault. A connection moves from Reading, through an optional
 * Delaying for simulated latency, to Writing by flush or by timed trickle, then to Lingering after
 * a half-close, or to Holding when a silent fault answers nothing. A min-heap of timers keyed by
 * connection id or by miner drives idle pauses, delays, trickle steps, lingers, read deadlines,
 * relistens after a reboot and resumed accepts. Closed watches go to a graveyard that is freed
 * after each batch, so pointers in pending epoll events stay valid.
 */
#include "sim_event_loop.h"

#include "sim_address_range.h"
#include "sim_command_reader.h"

#include <QDateTime>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// Common head of everything registered with epoll: data.ptr points at one, kind picks the cast in
// dispatch, and fd becomes -1 once closed so later events in the same batch are skipped.
struct SimWatch {
    enum class Kind { Wake, Listener, Connection };
    explicit SimWatch(Kind k) : kind(k) {}
    virtual ~SimWatch() = default;
    Kind kind;
    int fd = -1;
};

struct SimListener : SimWatch {
    SimListener() : SimWatch(Kind::Listener) {}
    int miner = -1;
    bool http = false;
};

// One accepted socket and the life of its single command; fault and httpFault are copied at accept
// time, so a fault changed later affects only new connections.
struct SimConnection : SimWatch {
    enum class Phase { Reading, Delaying, Writing, Holding, Lingering };
    SimConnection() : SimWatch(Kind::Connection) {}
    quint64 id = 0;
    int miner = -1;
    bool http = false;
    SimFault fault = SimFault::None;
    Phase phase = Phase::Reading;
    // API bytes gathered until the command is complete; web bytes go to request instead.
    QByteArray input;
    // Steady-clock time of the latest API bytes, from which the idle timer measures the pause.
    qint64 lastInputMs = 0;
    // Keeps at most one idle timer per connection; that timer reschedules itself while input keeps
    // arriving.
    bool idleTimerArmed = false;
    SimHttpRequest request;
    SimHttpFault httpFault;
    QByteArray output;
    // Bytes of output already sent; filler follows once this reaches output.size().
    qsizetype sent = 0;
    // Spaces still owed after the reply for a huge-reply fault.
    qint64 fillerLeft = 0;
    bool endless = false;
    bool trickling = false;
    qsizetype stepBytes = 0; // a trickle's step and pause when not the options' (an endless web answer)
    int stepMs = 0;
    // Set at end of stream; updateInterest then stops asking for EPOLLIN, which would otherwise
    // report the EOF on every wait.
    bool readClosed = false;
    // EPOLLOUT is requested only after a flush could not finish in one call.
    bool writeWatched = false;
};

namespace {

// Past this size an API command is answered as it stands, however incomplete.
constexpr qsizetype maxCommandBytes = 1024 * 1024;
// A connection still reading this long after accept is closed.
constexpr qint64 readDeadlineMs = 30000;
// How long a finished reply waits for the client's own close before closing itself.
constexpr qint64 lingerMs = 2000;
// Bytes one flush may send before yielding to other events.
constexpr qint64 writeBudgetPerTurn = 1024 * 1024;

// One shared block of spaces used as padding for huge and endless replies.
const QByteArray &filler() {
    static const QByteArray block(64 * 1024, ' ');
    return block;
}

} // namespace

// m_options refers into the core that m_core keeps alive; the seed mixes in the loop index, so
// loops given the same seed draw different streams.
SimEventLoop::SimEventLoop(std::shared_ptr<SimFarmCore> core, int index)
    : m_core(std::move(core)), m_options(m_core->options),
      m_random(m_core->options.seed * 2654435761u + quint32(index)) {}

SimEventLoop::~SimEventLoop() {
    // The thread is joined first so that no descriptor is closed while run() still uses it.
    stop();
    for (auto &[miner, sockets] : m_sockets) {
        if (sockets.api)
            ::close(sockets.api->fd);
        if (sockets.http)
            ::close(sockets.http->fd);
    }
    for (auto &[id, connection] : m_connections)
        ::close(connection->fd);
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

// Steady clock, so timers ignore wall-clock changes; replies still use wall time.
qint64 SimEventLoop::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool SimEventLoop::init(QString *error) {
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wake < 0) {
        *error = QStringLiteral("cannot create the event loop: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // The eventfd is watched only so that stop() can wake epoll_wait; its counter is never read.
    m_wakeWatch = std::make_unique<SimWatch>(SimWatch::Kind::Wake);
    m_wakeWatch->fd = m_wake;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = m_wakeWatch.get();
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
    return true;
}

int SimEventLoop::listenOn(const QString &address, quint16 port, QString *error, int backlog) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    if (inet_pton(AF_INET, address.toLatin1().constData(), &socketAddress.sin_addr) != 1) {
        *error = QStringLiteral("%1 is not an IPv4 address").arg(address);
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error =
            QStringLiteral("cannot open a socket for %1: %2").arg(address, QString::fromLocal8Bit(strerror(errno)));
        return -1;
    }
    const int yes = 1;
    // SO_REUSEADDR lets a miner rebind an address right after closing it, as a relocation does.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, reinterpret_cast<sockaddr *>(&socketAddress), sizeof socketAddress) != 0 || listen(fd, backlog) != 0) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(address)
                     .arg(port)
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// The length and the limit of a listener's accept queue, which Linux reports in tcp_info for a listening socket.
bool acceptQueue(int fd, int *queued, int *limit) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    *queued = int(info.tcpi_unacked);
    *limit = int(info.tcpi_sacked);
    return true;
}

// Waits up to `ms` for `events` on fd; false on a time-out or an error.
bool waitFor(int fd, short events, int ms) {
    pollfd watch{fd, events, 0};
    int ready;
    do
        ready = poll(&watch, 1, ms);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace

// Without root there is no firewall rule to drop packets, so the absence is made of a listener that never
// accepts and whose accept queue is full: Linux drops every SYN to such a listener (a listen overflow),
// with no reset and no SYN cookie, and the client's connect stays in progress until its own time-out,
// its SYN retransmissions unanswered. The queue takes backlog + 1 connections. The backlog is 1, not 0:
// with 0, older kernels count the SYN queue as full from the start and complete even our own filler
// handshake by SYN cookie (logging a SYN flood for every address), or drop it when cookies are off.
// The queue is filled with our own connects, one at a time, until the kernel reports it full (two with
// today's kernels). Each filler is then closed with a reset: its peer stays in the queue, closed but
// counted until accepted, which never happens. So an absent port costs one descriptor, the listener,
// with nothing left in TIME_WAIT, and a moment's extra descriptor while a filler connects.
int SimEventLoop::listenAbsent(const QString &address, quint16 port, QString *error) {
    // Backlog 1 makes the queue full at two entries: queued 0 and limit 1 adds a filler, queued 1
    // adds another, and queued 2 > 1 returns the listener.
    const int fd = listenOn(address, port, error, 1);
    if (fd < 0)
        return -1;
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    inet_pton(AF_INET, address.toLatin1().constData(), &socketAddress.sin_addr);
    auto fail = [&](const QString &why) {
        *error = QStringLiteral("cannot make %1:%2 absent: %3").arg(address).arg(port).arg(why);
        ::close(fd);
        return -1;
    };
    constexpr int maxFillers = 8;
    constexpr int waitMs = 2000;
    for (int fillers = 0;; ++fillers) {
        int queued = 0;
        int limit = 0;
        if (!acceptQueue(fd, &queued, &limit))
            return fail(QString::fromLocal8Bit(strerror(errno)));
        if (queued > limit)
            return fd;
        // Bounds the loop when the queue never reports full.
        if (fillers == maxFillers)
            return fail(QStringLiteral("the accept queue is not full after %1 connections").arg(fillers));
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (filler < 0)
            return fail(QString::fromLocal8Bit(strerror(errno)));
        // failure gathers the connect result: an immediate error, a time-out waiting for
        // writability, or SO_ERROR once the socket is writable.
        int failure = 0;
        if (::connect(filler, reinterpret_cast<sockaddr *>(&socketAddress), sizeof socketAddress) != 0 &&
            errno != EINPROGRESS) {
            failure = errno;
        } else if (!waitFor(filler, POLLOUT, waitMs)) {
            failure = ETIMEDOUT;
        } else {
            socklen_t size = sizeof failure;
            getsockopt(filler, SOL_SOCKET, SO_ERROR, &failure, &size);
        }
        // On loopback the handshake is over when connect returns, but the kernel may finish it a moment later.
        for (int waited = 0; failure == 0; ++waited) {
            // Polls about once a millisecond until the queue grows past the count seen before this
            // filler; waitMs polls without growth count as a time-out.
            int now = 0;
            if (!acceptQueue(fd, &now, &limit) || now > queued)
                break;
            if (waited == waitMs) {
                failure = ETIMEDOUT;
                break;
            }
            poll(nullptr, 0, 1);
        }
        // This runs before the failure check, so a failed filler is closed too and never left
        // open.
        const linger reset{1, 0};
        setsockopt(filler, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(filler);
        if (failure != 0)
            return fail(QString::fromLocal8Bit(strerror(failure)));
    }
}

void SimEventLoop::registerListener(std::unique_ptr<SimListener> &slot, int fd, int miner, bool http) {
    // A listener that was not opened, such as a web port of 0, leaves the slot as it was.
    if (fd < 0)
        return;
    slot = std::make_unique<SimListener>();
    slot->fd = fd;
    slot->miner = miner;
    slot->http = http;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = slot.get();
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
}

void SimEventLoop::adopt(int miner, int apiFd, int httpFd) {
    MinerSockets &sockets = m_sockets[miner];
    registerListener(sockets.api, apiFd, miner, false);
    registerListener(sockets.http, httpFd, miner, true);
}

void SimEventLoop::start() {
    m_thread = std::thread([this] { run(); });
}

void SimEventLoop::stop() {
    if (!m_thread.joinable())
        return;
    // m_stopping is set before the wake write, so the loop sees it as soon as epoll_wait returns.
    m_stopping = true;
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    m_thread.join();
}

void SimEventLoop::run() {
    epoll_event events[256];
    while (!m_stopping) {
        // The wait ends at the earliest timer; with no timers it blocks until the wake event or
        // socket activity.
        const int ready = epoll_wait(m_epoll, events, 256, nextTimeoutMs());
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < ready; ++i)
            dispatch(static_cast<SimWatch *>(events[i].data.ptr), events[i].events);
        runTimers();
        // Watches closed during this batch are freed only now, after every event that might point
        // to them has been handled.
        m_graveyard.clear();
    }
}

void SimEventLoop::dispatch(SimWatch *watch, quint32 events) {
    if (watch->fd < 0)
        return; // closed earlier in this batch
    switch (watch->kind) {
    case SimWatch::Kind::Wake:
        return;
    case SimWatch::Kind::Listener:
        acceptAll(static_cast<SimListener *>(watch));
        return;
    case SimWatch::Kind::Connection: {
        auto *c = static_cast<SimConnection *>(watch);
        // An error closes the connection at once; a hang-up is handled as readable, so recv
        // reports the end of stream and onPeerClosed decides.
        if (events & EPOLLERR) {
            closeConnection(c);
            return;
        }
        if (events & (EPOLLIN | EPOLLHUP))
            onReadable(c);
        // onReadable may have closed the connection; trickles write from their timer, not on
        // writability.
        if (c->fd >= 0 && (events & EPOLLOUT) && c->phase == SimConnection::Phase::Writing && !c->trickling)
            flush(c);
        return;
    }
    }
}

void SimEventLoop::acceptAll(SimListener *listener) {
    // Listeners are level-triggered, so accepting goes on until the queue is empty.
    for (;;) {
        const int fd = accept4(listener->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop accepting on this address for a moment instead of spinning.
                epoll_event event{};
                // A zero event mask keeps the listener registered but silent; the ResumeAccept id
                // packs the miner and the listener, e.g. miner 3's web listener is 3 * 2 + 1 = 7.
                event.data.ptr = listener;
                epoll_ctl(m_epoll, EPOLL_CTL_MOD, listener->fd, &event);
                addTimer(100, quint64(listener->miner) * 2 + (listener->http ? 1 : 0), TimerKind::ResumeAccept);
            }
            return;
        }
        auto connection = std::make_unique<SimConnection>();
        SimConnection *c = connection.get();
        c->fd = fd;
        c->id = m_nextConnectionId++;
        c->miner = listener->miner;
        c->http = listener->http;
        {
            // The miners are guarded by the core's mutex; an address missing from httpFaults gets
            // a default fault.
            std::lock_guard lock(m_core->mutex);
            const SimMiner &miner = *m_core->miners[size_t(c->miner)];
            c->fault = miner.fault();
            if (c->http && !m_options.httpFaults.isEmpty())
                c->httpFault = m_options.httpFaults.value(miner.snapshot().originalIp);
        }
        m_connections.emplace(c->id, std::move(connection));
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = c;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
        // The deadline runs from accept, and fireTimer closes only if the connection is still
        // reading by then.
        addTimer(readDeadlineMs, c->id, TimerKind::ReadDeadline);
    }
}

void SimEventLoop::onReadable(SimConnection *c) {
    char buffer[64 * 1024];
    bool gotData = false;
    bool endOfStream = false;
    for (;;) {
        // Reads until EAGAIN so the level-triggered event is consumed; bytes after the command
        // still have to be drained.
        const ssize_t n = recv(c->fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (c->phase != SimConnection::Phase::Reading)
                continue; // one command per connection: anything after it is ignored
            gotData = true;
            if (c->http)
                c->request.feed(QByteArray(buffer, n));
            else
                c->input.append(buffer, n);
            continue;
        }
        if (n == 0) {
            endOfStream = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        closeConnection(c);
        return;
    }
    // examineInput may answer and even close the connection, so fd is checked before end of stream
    // is handled.
    if (gotData && c->phase == SimConnection::Phase::Reading) {
        examineInput(c);
        if (c->fd < 0)
            return;
    }
    if (endOfStream)
        onPeerClosed(c);
}

void SimEventLoop::onPeerClosed(SimConnection *c) {
    c->readClosed = true;
    switch (c->phase) {
    case SimConnection::Phase::Reading:
        // A client that half-closes after its command still gets the reply.
        if (!c->http && !c->input.trimmed().isEmpty()) {
            commandReady(c);
            // commandReady may have closed the connection; if not, the new interest drops EPOLLIN
            // for the closed read side.
            if (c->fd >= 0)
                updateInterest(c);
        } else {
            // A web client, or an API client with blank input, has nothing to be answered.
            closeConnection(c);
        }
        return;
    case SimConnection::Phase::Holding:
    case SimConnection::Phase::Lingering:
        closeConnection(c);
        return;
    case SimConnection::Phase::Delaying:
    case SimConnection::Phase::Writing:
        // An endless reply never finishes, so a closed peer ends it.
        if (c->endless)
            closeConnection(c);
        else
            updateInterest(c); // keep writing; a client that is really gone makes send() fail
        return;
    }
}

void SimEventLoop::examineInput(SimConnection *c) {
    if (c->http) {
        // Both complete and malformed web requests are answered; only NeedMore waits.
        if (c->request.progress() != SimHttpRequest::Progress::NeedMore)
            commandReady(c);
        return;
    }
    // Example: estats matches a known form and is answered now, while an unknown text waits for
    // the idle pause.
    if (SimCommandReader::isComplete(c->input) || c->input.size() > maxCommandBytes) {
        commandReady(c);
        return;
    }
    c->lastInputMs = nowMs();
    if (!c->idleTimerArmed) {
        c->idleTimerArmed = true;
        addTimer(m_options.idleGapMs, c->id, TimerKind::Idle);
    }
}

QByteArray SimEventLoop::garbage() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !#$%&*+-/:;<=>?@^_~";
    // Length is 96 to 223 characters, each picked from the alphabet without its terminating NUL.
    const int length = 96 + int(m_random() % 128);
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text += alphabet[m_random() % (sizeof(alphabet) - 1)];
    return text;
}

namespace {

// The web server's answer, with the address's HTTP fault; false when it stays silent.
bool answerHttp(SimConnection *c, SimFarmCore &core, qint64 wallMs) {
    const SimHttpFault &fault = c->httpFault;
    const bool complete = c->request.progress() == SimHttpRequest::Progress::Complete;
    // Web requests reach here only once progress is not NeedMore, so anything not complete failed
    // to parse.
    if (!complete) {
        c->output = SimHttpResponse{400, "text/plain", "bad request\n"}.serialize();
        return true;
    }
    // Redirect and Answer faults reply without consulting the miner.
    if (fault.kind == SimHttpFault::Kind::Redirect) {
        // The Location keeps the requested path on the fault's target host.
        const QByteArray location = "http://" + fault.target.toUtf8() + c->request.path().toUtf8();
        c->output = SimHttpResponse{fault.status, "text/plain", "moved\n"}.serialize("Location: " + location + "\r\n");
        return true;
    }
    if (fault.kind == SimHttpFault::Kind::Answer) {
        c->output = SimHttpResponse{fault.status, "text/plain", fault.body}.serialize();
        return true;
    }
    SimHttpResponse response;
    {
        std::lock_guard lock(core.mutex);
        // The miner handles the request even for Silent, Endless and Trickle faults, so its state
        // sees it.
        response = core.miners[size_t(c->miner)]->handleHttp(c->request, wallMs);
    }
    switch (fault.kind) {
    case SimHttpFault::Kind::Silent:
        c->phase = SimConnection::Phase::Holding;
        return false;
    case SimHttpFault::Kind::Endless:
    case SimHttpFault::Kind::Trickle:
        // The miner's own answer, then filler for ever: no length, no end.
        response.status = 200;
        c->output = response.serializeUnbounded();
        c->endless = true;
        c->trickling = true;
        // Trickle leaves stepBytes at 0 and so uses the options' trickle size and interval.
        if (fault.kind == SimHttpFault::Kind::Endless) {
            // Fast, yet at a pace a network would carry (about 64 MB/s): a client on loopback keeps up with it.
            c->stepBytes = 64 * 1024;
            c->stepMs = 1;
        }
        return true;
    default:
        c->output = response.serialize();
        return true;
    }
}

} // namespace

void SimEventLoop::commandReady(SimConnection *c) {
    // Wall time is the miner's clock; timers use the steady clock.
    const qint64 wallMs = QDateTime::currentMSecsSinceEpoch();
    SimCommandOutcome outcome;
    if (c->http) {
        if (!answerHttp(c, *m_core, wallMs))
            return; // silent: reads on until the client gives up
    } else {
        std::lock_guard lock(m_core->mutex);
        SimMiner &miner = *m_core->miners[size_t(c->miner)];
        switch (c->fault) {
        // These faults never send the miner's reply, so the command is only counted and does not
        // change the miner's state.
        case SimFault::Silent:
        case SimFault::OneCharThenClose:
        case SimFault::Garbage:
        case SimFault::InvalidUtf8:
            miner.countCommand(c->input);
            break;
        default:
            outcome = miner.handleCommand(c->input, wallMs);
        }
    }
    if (!c->http) {
        switch (c->fault) {
        case SimFault::Silent:
            c->phase = SimConnection::Phase::Holding; // reads on until the client gives up
            return;
        case SimFault::OneCharThenClose:
            c->output = "S";
            break;
        case SimFault::Garbage:
            c->output = garbage();
            break;
        case SimFault::InvalidUtf8:
            c->output = QByteArray::fromHex("c328a0a1e228a1f0288cbcfffe80c0afeda080f8a1a1a1a1");
            c->output = c->output.repeated(4);
            break;
        case SimFault::HugeReply:
            c->output = outcome.reply;
            // Example: hugeReplyBytes 1,000,000 and a 300-byte reply leave 999,700 bytes of
            // filler; a reply already larger gets none.
            c->fillerLeft = qMax<qint64>(0, m_options.hugeReplyBytes - outcome.reply.size());
            break;
        case SimFault::EndlessReply:
            c->output = outcome.reply;
            c->endless = true;
            break;
        case SimFault::SlowTrickle:
            c->output = outcome.reply;
            c->trickling = true;
            break;
        default:
            c->output = outcome.reply;
        }
        // A move, or a reboot with a down time, rebinds the listeners; a reboot alone relistens on
        // the current address after rebootDownMs.
        if (outcome.moveTo || (outcome.rebooted && m_options.rebootDownMs > 0)) {
            QString address;
            {
                std::lock_guard lock(m_core->mutex);
                address = m_core->miners[size_t(c->miner)]->address();
            }
            relocate(c->miner, outcome.moveTo.value_or(address), outcome.rebooted ? m_options.rebootDownMs : 0);
        }
    }
    const int low = m_options.latencyMinMs;
    const int high = qMax(low, m_options.latencyMaxMs);
    // Uniform in [low, high]: with 50 and 200, 50 + r % 151 gives 50 to 200 ms, and with high at 0
    // there is no delay.
    const int delay = high > 0 ? low + int(m_random() % quint32(high - low + 1)) : 0;
    if (delay > 0) {
        c->phase = SimConnection::Phase::Delaying;
        addTimer(delay, c->id, TimerKind::Delay);
    } else {
        startWriting(c);
    }
}

void SimEventLoop::startWriting(SimConnection *c) {
    c->phase = SimConnection::Phase::Writing;
    if (c->trickling)
        trickle(c);
    else
        flush(c);
}

void SimEventLoop::flush(SimConnection *c) {
    // The budget bounds one call; EPOLLOUT is then armed, and a socket that is still writable is
    // reported again next turn, so other connections are served in between.
    qint64 budget = writeBudgetPerTurn;
    while (budget > 0) {
        const char *data = nullptr;
        qint64 size = 0;
        // The reply goes out first, then filler: a fixed amount for a huge reply, or without end
        // for an endless one.
        if (c->sent < c->output.size()) {
            data = c->output.constData() + c->sent;
            size = c->output.size() - c->sent;
        } else if (c->fillerLeft > 0 || c->endless) {
            data = filler().constData();
            size = c->endless ? filler().size() : qMin<qint64>(filler().size(), c->fillerLeft);
        } else {
            finish(c);
            return;
        }
        const ssize_t n = send(c->fd, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            closeConnection(c);
            return;
        }
        // A short send is counted where it went; endless filler needs no count.
        if (c->sent < c->output.size())
            c->sent += n;
        else if (!c->endless)
            c->fillerLeft -= n;
        budget -= n;
    }
    if (!c->writeWatched) {
        c->writeWatched = true;
        updateInterest(c);
    }
}

void SimEventLoop::trickle(SimConnection *c) {
    // Each call sends one step and schedules the next; with trickleBytes 2 and trickleIntervalMs
    // 100, a 400-byte reply takes about 20 s.
    if (c->sent >= c->output.size() && !c->endless) {
        finish(c);
        return;
    }
    const bool filling = c->sent >= c->output.size(); // an endless trickle goes on with filler
    const qsizetype step = c->stepBytes > 0 ? c->stepBytes : qsizetype(m_options.trickleBytes);
    // A step never passes the reply's end or the size of the filler block.
    const qsizetype size = filling ? qMin(step, filler().size()) : qMin<qsizetype>(step, c->output.size() - c->sent);
    const char *data = filling ? filler().constData() : c->output.constData() + c->sent;
    const ssize_t n = send(c->fd, data, size_t(size), MSG_NOSIGNAL);
    // EAGAIN or EINTR sends nothing for this step, and the next tick tries again.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        closeConnection(c);
        return;
    }
    if (n > 0 && !filling)
        c->sent += n;
    if (c->sent >= c->output.size() && !c->endless)
        finish(c);
    else
        addTimer(c->stepMs > 0 ? c->stepMs : m_options.trickleIntervalMs, c->id, TimerKind::Trickle);
}

void SimEventLoop::finish(SimConnection *c) {
    // The end of the reply is the close. Half-close first and wait for the client's own close, so the
    // kernel never answers a late byte from the client with a reset that could cost it the reply.
    shutdown(c->fd, SHUT_WR);
    // A peer that has already closed needs no lingering.
    if (c->readClosed) {
        closeConnection(c);
        return;
    }
    c->phase = SimConnection::Phase::Lingering;
    // Only EPOLLIN stays, to see the client's close; input that arrives now is read and dropped,
    // and the linger timer closes the connection if the client never does.
    c->writeWatched = false;
    updateInterest(c);
    addTimer(lingerMs, c->id, TimerKind::Linger);
}

void SimEventLoop::closeConnection(SimConnection *c) {
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, c->fd, nullptr);
    ::close(c->fd);
    c->fd = -1;
    auto found = m_connections.find(c->id);
    if (found != m_connections.end()) {
        // The connection is moved to the graveyard rather than freed, since other events in this
        // batch may still point to it; its pending timers later find no id and do nothing.
        m_graveyard.push_back(std::move(found->second));
        m_connections.erase(found);
    }
}

void SimEventLoop::updateInterest(SimConnection *c) {
    epoll_event event{};
    // Example: a lingering connection whose peer is still open asks only for EPOLLIN, and a writer
    // whose peer half-closed asks only for EPOLLOUT.
    event.events = (c->readClosed ? 0u : quint32(EPOLLIN)) | (c->writeWatched ? quint32(EPOLLOUT) : 0u);
    event.data.ptr = c;
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, c->fd, &event);
}

void SimEventLoop::addTimer(qint64 delayMs, quint64 id, TimerKind kind) {
    // Timers hold absolute steady-clock times, and the heap's top is the earliest.
    m_timers.push({nowMs() + delayMs, id, kind});
}

int SimEventLoop::nextTimeoutMs() const {
    if (m_timers.empty())
        return -1;
    // Due or overdue timers give 0, and the wait is capped at a minute.
    return int(qBound<qint64>(0, m_timers.top().at - nowMs(), 60000LL));
}

void SimEventLoop::runTimers() {
    // now is taken once, so timers fire in order of due time up to this moment.
    const qint64 now = nowMs();
    while (!m_timers.empty() && m_timers.top().at <= now) {
        const Timer timer = m_timers.top();
        m_timers.pop();
        fireTimer(timer);
    }
}

void SimEventLoop::fireTimer(const Timer &timer) {
    // Relisten and ResumeAccept ids name a miner, not a connection.
    if (timer.kind == TimerKind::Relisten) {
        const int miner = int(timer.id);
        listenMiner(miner, m_sockets[miner].relistenAddress);
        return;
    }
    if (timer.kind == TimerKind::ResumeAccept) {
        auto found = m_sockets.find(int(timer.id / 2));
        if (found == m_sockets.end())
            return;
        SimListener *listener = (timer.id % 2) ? found->second.http.get() : found->second.api.get();
        // A relocation may have closed the listener since the pause began.
        if (!listener)
            return;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = listener;
        epoll_ctl(m_epoll, EPOLL_CTL_MOD, listener->fd, &event);
        return;
    }
    // Timers of a closed connection find nothing, and the phase checks below drop timers that no
    // longer apply, such as a read deadline after the reply has started.
    auto found = m_connections.find(timer.id);
    if (found == m_connections.end())
        return;
    SimConnection *c = found->second.get();
    switch (timer.kind) {
    case TimerKind::Idle:
        if (c->phase != SimConnection::Phase::Reading)
            return;
        // Example: with a 500 ms gap, last input at 1000 and the timer firing at 1300, 200 ms are
        // left, so the timer is rearmed for that.
        if (nowMs() - c->lastInputMs >= m_options.idleGapMs) {
            c->idleTimerArmed = false;
            commandReady(c);
        } else {
            addTimer(c->lastInputMs + m_options.idleGapMs - nowMs(), c->id, TimerKind::Idle);
        }
        return;
    case TimerKind::Delay:
        if (c->phase == SimConnection::Phase::Delaying)
            startWriting(c);
        return;
    case TimerKind::Trickle:
        if (c->phase == SimConnection::Phase::Writing)
            trickle(c);
        return;
    case TimerKind::Linger:
        if (c->phase == SimConnection::Phase::Lingering)
            closeConnection(c);
        return;
    case TimerKind::ReadDeadline:
        if (c->phase == SimConnection::Phase::Reading)
            closeConnection(c);
        return;
    default:
        return;
    }
}

void SimEventLoop::closeListeners(int miner) {
    MinerSockets &sockets = m_sockets[miner];
    for (std::unique_ptr<SimListener> *slot : {&sockets.api, &sockets.http}) {
        if (!*slot)
            continue;
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, (*slot)->fd, nullptr);
        ::close((*slot)->fd);
        (*slot)->fd = -1;
        m_graveyard.push_back(std::move(*slot));
    }
}

void SimEventLoop::relocate(int miner, const QString &address, int downMs) {
    // The old listeners close at once, so the miner is unreachable for its whole down time.
    closeListeners(miner);
    if (downMs > 0) {
        m_sockets[miner].relistenAddress = address;
        addTimer(downMs, quint64(miner), TimerKind::Relisten);
    } else {
        listenMiner(miner, address);
    }
}

void SimEventLoop::listenMiner(int miner, const QString &wanted) {
    QString current;
    bool free = false;
    {
        std::lock_guard lock(m_core->mutex);
        current = m_core->miners[size_t(miner)]->address();
        // An address held by another miner is not free; one held by this miner or by nobody is.
        const int holder = m_core->byAddress.value(wanted, -1);
        free = holder < 0 || holder == miner;
    }
    QString address = current;
    QString error;
    int apiFd = -1;
    int httpFd = -1;
    // A new address is taken only when it is loopback, not another miner's, and both ports open there.
    if (wanted != current && free && SimAddressRange::isLoopback(wanted)) {
        apiFd = listenOn(wanted, m_options.apiPort, &error);
        if (apiFd >= 0 && m_options.httpPort != 0) {
            httpFd = listenOn(wanted, m_options.httpPort, &error);
            // Both ports must open at the new address; if the web port fails, the API port is
            // given up too and the code falls back.
            if (httpFd < 0) {
                ::close(apiFd);
                apiFd = -1;
            }
        }
        if (apiFd >= 0)
            address = wanted;
    }
    // Fallback reopens on the current address; a listen that fails leaves that listener slot
    // empty.
    if (apiFd < 0) {
        apiFd = listenOn(current, m_options.apiPort, &error);
        if (m_options.httpPort != 0)
            httpFd = listenOn(current, m_options.httpPort, &error);
    }
    // byAddress and the miner's own address change only when the move succeeded.
    if (address != current) {
        std::lock_guard lock(m_core->mutex);
        m_core->byAddress.remove(current);
        m_core->byAddress.insert(address, miner);
        m_core->miners[size_t(miner)]->setAddress(address);
    }
    MinerSockets &sockets = m_sockets[miner];
    registerListener(sockets.api, apiFd, miner, false);
    registerListener(sockets.http, httpFd, miner, true);
}
