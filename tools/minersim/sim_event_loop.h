#pragma once

#include "sim_farm_core.h"
#include "sim_http_request.h"

#include <QByteArray>
#include <atomic>
#include <memory>
#include <queue>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

struct SimWatch;
struct SimListener;
struct SimConnection;

// One epoll thread serving a share of the farm's miners: their listening sockets, the connections
// they accept, and the timers for reply latency, slow trickles and command pauses. Never sleeps.
class SimEventLoop {
public:
    SimEventLoop(std::shared_ptr<SimFarmCore> core, int index);
    ~SimEventLoop();

    bool init(QString *error);
    // Hands this loop a miner whose sockets already listen (-1 for none); before start().
    void adopt(int miner, int apiFd, int httpFd);
    void start();
    void stop();

    // A non-blocking socket listening on address:port, or -1 with the reason.
    static int listenOn(const QString &address, quint16 port, QString *error, int backlog = 128);
    // A socket on address:port that drops every connection attempt, like a powered-off host; -1 with the reason.
    // Nobody accepts on it: the caller only keeps it open, and closes it to end the absence.
    static int listenAbsent(const QString &address, quint16 port, QString *error);

private:
    enum class TimerKind { Idle, Delay, Trickle, Linger, ReadDeadline, Relisten, ResumeAccept };
    struct Timer {
        qint64 at;
        quint64 id;
        TimerKind kind;
        bool operator>(const Timer &other) const { return at > other.at; }
    };
    struct MinerSockets {
        std::unique_ptr<SimListener> api;
        std::unique_ptr<SimListener> http;
        QString relistenAddress;
    };

    void run();
    void dispatch(SimWatch *watch, quint32 events);
    void acceptAll(SimListener *listener);
    void onReadable(SimConnection *c);
    void onPeerClosed(SimConnection *c);
    void examineInput(SimConnection *c);
    void commandReady(SimConnection *c);
    void startWriting(SimConnection *c);
    void flush(SimConnection *c);
    void trickle(SimConnection *c);
    void finish(SimConnection *c);
    void closeConnection(SimConnection *c);
    void updateInterest(SimConnection *c);
    void runTimers();
    void fireTimer(const Timer &timer);
    void addTimer(qint64 delayMs, quint64 id, TimerKind kind);
    int nextTimeoutMs() const;

    void closeListeners(int miner);
    void listenMiner(int miner, const QString &address);
    void relocate(int miner, const QString &address, int downMs);
    void registerListener(std::unique_ptr<SimListener> &slot, int fd, int miner, bool http);

    QByteArray garbage();
    static qint64 nowMs();

    std::shared_ptr<SimFarmCore> m_core;
    const SimFarmOptions &m_options;
    int m_epoll = -1;
    int m_wake = -1;
    std::unique_ptr<SimWatch> m_wakeWatch;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::unordered_map<int, MinerSockets> m_sockets;
    std::unordered_map<quint64, std::unique_ptr<SimConnection>> m_connections;
    std::vector<std::unique_ptr<SimWatch>> m_graveyard; // freed after each batch of events
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> m_timers;
    quint64 m_nextConnectionId = 1;
    std::mt19937 m_random;
};
