#pragma once

#include "engine/machine_result.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

// A block of a worker's own kind (the scan sends the records it read), with the bytes it holds for the pass's budget.
struct WorkerBlock {
    QVariant payload;
    qint64 bytes = 0;
};

Q_DECLARE_METATYPE(WorkerBlock)

// The descriptor (an eventfd) that becomes readable when a pass stops, so that a worker asleep in epoll_wait or
// poll wakes at once. It is never read: it stays readable for every worker of the pass.
class StopEvent {
public:
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent &) = delete;
    StopEvent &operator=(const StopEvent &) = delete;
    int fd() const { return m_fd; }
    void signal() const;

private:
    int m_fd;
};

// What a worker routine may do: report to the main thread and notice that it should stop.
// A worker shares nothing with the main thread: its start message is copied into the routine,
// and everything it reports travels as a queued message.
class WorkerContext {
public:
    WorkerContext(QString name, QObject *port, std::shared_ptr<std::atomic_bool> stop,
                  std::shared_ptr<std::atomic<qint64>> queuedBytes = std::make_shared<std::atomic<qint64>>(0),
                  std::shared_ptr<const StopEvent> stopEvent = nullptr);

    const QString &name() const { return m_name; }
    bool stopRequested() const { return m_stop->load(); }
    // Handed to blocking network calls so they return promptly when the pass is terminated.
    const std::atomic_bool *stopFlag() const { return m_stop.get(); }
    // Readable once the pass stops, for workers that wait in epoll_wait; -1 when the context has none.
    int stopEventFd() const { return m_stopEvent ? m_stopEvent->fd() : -1; }
    // Waits `ms` milliseconds, or less when the pass stops; false when it stopped.
    bool pause(int ms) const;

    // Message kind 0. While the blocks the main thread has not handled yet hold more than the pass's byte budget,
    // this waits (and gives up when the pass stops): slow handling holds the workers back instead of memory
    // filling up with replies.
    void sendResults(const MachineResultBlock &block) const;
    // The same for a block of the worker's own kind, which holds `bytes`.
    void sendBlock(const QVariant &payload, qint64 bytes) const;
    void sendSpecific(const QVariant &payload) const; // message kind 2

private:
    friend class WorkerPass;
    void sendDone() const; // message kind 1, sent by the pass once the routine returns
    void send(int kind, const QVariant &payload) const;
    // Counts `bytes` as queued, waiting while the budget is full; false when the pass stopped meanwhile.
    bool reserveQueuedBytes(qint64 bytes) const;

    QString m_name;
    QObject *m_port;
    std::shared_ptr<std::atomic_bool> m_stop;
    std::shared_ptr<std::atomic<qint64>> m_queuedBytes;
    std::shared_ptr<const StopEvent> m_stopEvent;
};

// One pass of workers: one thread per routine, named "Isolate-" + n in start order, counted down
// as each reports done; when the last one is done every worker is terminated and finished() is emitted.
class WorkerPass : public QObject {
    Q_OBJECT
public:
    using Routine = std::function<void(const WorkerContext &)>;
    // Bytes of blocks sent by the workers and not yet handled on the main thread, at most (one block may pass
    // alone whatever its size).
    static constexpr qint64 queuedBytesBudget = 8LL * 1024 * 1024;

    explicit WorkerPass(QObject *parent = nullptr);
    ~WorkerPass() override;

    // Starts every routine at once. Returns false (and starts nothing more) when a thread cannot start.
    bool start(const QList<Routine> &routines);
    // Asks every worker to stop (the stop flag and the stop event); they return within a poll slice. Safe to call
    // more than once.
    void terminate();

    int workerCount() const { return int(m_threads.size()); }
    int remaining() const { return m_remaining; }
    bool isRunning() const { return m_remaining > 0; }
    qint64 startedAtMs() const { return m_startedAtMs; }

signals:
    void results(const MachineResultBlock &block);
    void block(const QVariant &payload); // a block sent with sendBlock
    void specific(const QVariant &payload);
    void finished();

private slots:
    void receive(int kind, const QVariant &payload);

private:
    QList<QThread *> m_threads;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<std::atomic<qint64>> m_queuedBytes = std::make_shared<std::atomic<qint64>>(0);
    std::shared_ptr<StopEvent> m_stopEvent = std::make_shared<StopEvent>();
    int m_remaining = 0;
    qint64 m_startedAtMs = 0;
};
