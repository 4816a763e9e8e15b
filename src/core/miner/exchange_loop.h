#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

// Many exchanges with miners at once on one thread: each is the exchange of TcpUtils::sendTcpRequest (connect,
// write the command once, read until the miner closes, the same time-outs, caps, replies and log lines) run as a
// small state machine on a non-blocking socket, and one epoll loop drives them all. The loop sleeps until a socket
// is ready, the nearest deadline or the stop event, so a stop ends it at once however many exchanges wait.
//
// One loop belongs to one thread; callbacks run on it, inside run(), and may start further exchanges or timers.
class ExchangeLoop {
public:
    using Clock = std::chrono::steady_clock;

    struct Request {
        QString host;
        int port = 4028;
        QByteArray command;
        int connectTimeoutMs = 5000;
        int replyTimeoutMs = 5000;
    };

    struct Callbacks {
        // The connection is made (the command is not written yet). Never called when connecting fails.
        std::function<void()> connected;
        // The reply as sendTcpRequest returns it, still in the miner's UTF-8 (TcpUtils::replyBytes): absent when
        // there was no usable reply.
        std::function<void(std::optional<QByteArray> reply)> done;
        // Something answered the connect and refused it (before `done`): an address, not a silent one.
        std::function<void()> refused;
        // Something answered, with more than TcpUtils::maxReplyBytes (before `done`, which gets no reply): an address
        // that answered, not a silent one, though not with a miner's reply.
        std::function<void()> overflowed = {};
    };

    // `stopFd` is an event descriptor (eventfd) that becomes readable when the loop must end; -1 for none.
    explicit ExchangeLoop(int stopFd = -1);
    ~ExchangeLoop(); // closes every socket still open; no callback runs any more
    ExchangeLoop(const ExchangeLoop &) = delete;
    ExchangeLoop &operator=(const ExchangeLoop &) = delete;

    // Starts an exchange; its callbacks run later, from run(), never from inside this call.
    void start(Request request, Callbacks callbacks);
    // Calls `action` from run() once `at` has come, unless run() has returned by then.
    void callAt(Clock::time_point at, std::function<void()> action);

    // Runs until no exchange is left (true) or the stop event fired (false). Timers alone do not keep it running:
    // with no exchange left, nothing remains for them to wait on.
    bool run();

    int exchangesInFlight() const { return int(m_exchanges.size()); }

    // Lifts the process's soft open-file limit to its hard limit, so that scans may keep thousands of sockets
    // open; programs call it once at start. Returns the soft limit now in force (-1 when it cannot be read).
    static qint64 raiseOpenFileLimit();

private:
    struct Exchange;
    using Deadlines = std::multimap<Clock::time_point, quint64>;

    void handleEvent(quint64 id);
    void handleDeadline(quint64 id);
    void connectSocket(Exchange &exchange);
    void onConnectResult(Exchange &exchange, int error);
    void writeCommand(Exchange &exchange);
    void readReply(Exchange &exchange);
    void backOff(Exchange &exchange);
    void setDeadline(Exchange &exchange, Clock::time_point at);
    bool watch(Exchange &exchange, quint32 events); // false when epoll refused it (errno says why)
    void closeSocket(Exchange &exchange);
    // Ends the exchange with `reply` now, or at its reply deadline when it must wait that out first.
    void finish(Exchange &exchange, std::optional<QByteArray> reply, bool waitOutDeadline = false);
    void deliver(quint64 id);
    int nextWaitMs() const;

    int m_epollFd = -1;
    int m_stopFd = -1;
    quint64 m_nextId = 1;
    std::unordered_map<quint64, std::unique_ptr<Exchange>> m_exchanges;
    std::unordered_map<quint64, std::function<void()>> m_timers;
    Deadlines m_deadlines; // of exchanges and timers alike, by id
    QByteArray m_readBuffer;
};
