/*
 * Runs one pass of worker routines, each on its own QThread, and carries their messages back to
 * the WorkerPass's thread. Each WorkerContext shares with the pass a stop flag, a StopEvent and a
 * counter of bytes queued but not yet handled. A worker posts messages by queued call to receive:
 * kind 0 for result blocks, 1 when its routine ends, 2 for a free-form payload. The byte counter
 * throttles workers that outpace the receiving thread; receive releases each block's bytes once it
 * is emitted.
 */
#include "worker_pass.h"

#include "app/logger.h"

#include <QDateTime>
#include <QThread>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

// Non-blocking and closed on exec; a failed eventfd throws rather than leave an object without a
// descriptor.
StopEvent::StopEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

StopEvent::~StopEvent() {
    ::close(m_fd);
}

void StopEvent::signal() const {
    const std::uint64_t one = 1;
    // A full counter is still readable, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof one);
}

WorkerContext::WorkerContext(QString name, QObject *port, std::shared_ptr<std::atomic_bool> stop,
                             std::shared_ptr<std::atomic<qint64>> queuedBytes,
                             std::shared_ptr<const StopEvent> stopEvent)
    : m_name(std::move(name)), m_port(port), m_stop(std::move(stop)), m_queuedBytes(std::move(queuedBytes)),
      m_stopEvent(std::move(stopEvent)) {}

// A queue that is empty always admits the block, even one larger than the budget, so a single big
// block cannot wait forever. Otherwise the worker sleeps 10 ms at a time until room frees up or a
// stop comes, and then the block is dropped.
bool WorkerContext::reserveQueuedBytes(qint64 bytes) const {
    for (;;) {
        qint64 queued = m_queuedBytes->load();
        if (queued > 0 && queued + bytes > WorkerPass::queuedBytesBudget) {
            if (stopRequested())
                return false;
            QThread::msleep(10);
            continue;
        }
        // compare_exchange_weak reloads queued on failure, so a lost race with another worker just
        // goes round the loop again.
        if (m_queuedBytes->compare_exchange_weak(queued, queued + bytes))
            return true;
    }
}

void WorkerContext::sendResults(const MachineResultBlock &block) const {
    if (reserveQueuedBytes(block.bytes()))
        send(0, QVariant::fromValue(block));
}

void WorkerContext::sendBlock(const QVariant &payload, qint64 bytes) const {
    if (reserveQueuedBytes(bytes))
        send(0, QVariant::fromValue(WorkerBlock{payload, bytes}));
}

// Sleeps in 50 ms slices so a stop is seen quickly: 120 ms is 50, 50 and 20. Returns false when a
// stop came during the wait.
bool WorkerContext::pause(int ms) const {
    constexpr int sliceMs = 50;
    for (int waited = 0; waited < ms; waited += sliceMs) {
        if (stopRequested())
            return false;
        QThread::msleep(qMin(sliceMs, ms - waited));
    }
    return !stopRequested();
}

void WorkerContext::sendSpecific(const QVariant &payload) const {
    send(2, payload);
}

void WorkerContext::sendDone() const {
    send(1, m_name);
}

void WorkerContext::send(int kind, const QVariant &payload) const {
    // Looked up by name, so the port must have an invokable "receive(int, QVariant)"; the call
    // runs later on the port's thread.
    QMetaObject::invokeMethod(m_port, "receive", Qt::QueuedConnection, Q_ARG(int, kind), Q_ARG(QVariant, payload));
}

WorkerPass::WorkerPass(QObject *parent) : QObject(parent) {}

// terminate first, so each worker sees the stop flag and returns before the waits below.
WorkerPass::~WorkerPass() {
    terminate();
    for (QThread *thread : std::as_const(m_threads)) {
        thread->wait(); // prompt: the stop flag is checked inside every wait of a worker
        delete thread;
    }
}

bool WorkerPass::start(const QList<Routine> &routines) {
    m_startedAtMs = QDateTime::currentMSecsSinceEpoch();
    // Set before any thread starts, so a done that arrives early is counted against the full
    // number.
    m_remaining = int(routines.size());
    for (int i = 0; i < routines.size(); ++i) {
        const WorkerContext context(QStringLiteral("Isolate-%1").arg(i + 1), this, m_stop, m_queuedBytes, m_stopEvent);
        const Routine routine = routines[i];
        // sendDone is posted after the routine returns, however it returned, so every started
        // routine is counted once.
        QThread *thread = QThread::create([context, routine] {
            routine(context);
            context.sendDone();
        });
        thread->setObjectName(context.name());
        m_threads.append(thread);
        thread->start();
        // Neither running nor finished means the thread failed to start; a thread that already ran
        // to the end counts as started.
        if (!thread->isRunning() && !thread->isFinished()) {
            Logger::log(QStringLiteral("无法启动线程: ") + context.name());
            // Zero makes receive ignore the done messages of threads already started, so finished
            // is not emitted for a failed start.
            m_remaining = 0;
            terminate();
            return false;
        }
    }
    return true;
}

void WorkerPass::terminate() {
    m_stop->store(true);
    m_stopEvent->signal();
}

void WorkerPass::receive(int kind, const QVariant &payload) {
    switch (kind) {
    case 0: {
        if (payload.metaType() == QMetaType::fromType<WorkerBlock>()) {
            const WorkerBlock own = payload.value<WorkerBlock>();
            emit block(own.payload);
            m_queuedBytes->fetch_sub(own.bytes);
            break;
        }
        const MachineResultBlock results = payload.value<MachineResultBlock>();
        emit this->results(results);
        // The bytes are released after the signal is handled, so a slow receiver holds the workers
        // back.
        m_queuedBytes->fetch_sub(results.bytes()); // handled: the workers may send more
        break;
    }
    case 1:
        // finished is emitted once, when the last routine reports; the stop raised first releases
        // anything still waiting.
        if (m_remaining > 0 && --m_remaining == 0) {
            terminate();
            emit finished();
        }
        break;
    case 2:
        emit specific(payload);
        break;
    default:
        Logger::log(QStringLiteral("无效的消息类型: ") + payload.toString());
    }
}
