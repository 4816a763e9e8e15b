/*
 * Runs one worker's share of a monitoring round. Round keeps up to `window` exchanges in flight on
 * an ExchangeLoop and appends each reply to that machine's day file as soon as it arrives. Results
 * gather in m_block and go to the owner in groups of kBlockSize, and the rest go when the loop
 * ends. startMore is called once at the start and again from every done callback, so each finished
 * exchange lets the next machine in list order begin.
 */
#include "monitor_round.h"

#include "app/logger.h"
#include "engine/monitor_log_file.h"
#include "miner/command_vocabulary.h"
#include "miner/exchange_loop.h"

#include <QDateTime>
#include <QSet>

namespace MonitorRound {
namespace {

class Round {
public:
    // Only references are kept, so a Round lives only inside run() below, while the caller's
    // arguments are alive.
    Round(const QList<ScanIpModel> &machines, const MonitorRoundStart &start, const WorkerContext &context)
        : m_machines(machines), m_start(start), m_context(context), m_loop(context.stopEventFd()) {}

    void run() {
        startMore();
        // Results still held are sent only when the loop ended and no stop was requested; on a
        // stop they are dropped.
        const bool ended = m_loop.run();
        if (ended && !m_context.stopRequested())
            flush();
    }

private:
    void startMore() {
        // qMax keeps at least one exchange going for a window of 0 or less. m_failed stops new
        // exchanges, but exchanges already started still call back, and write() ignores them.
        while (!m_failed && m_next < m_machines.size() && m_loop.exchangesInFlight() < qMax(1, m_start.window)) {
            if (m_context.stopRequested())
                return;
            const ScanIpModel item = m_machines[m_next++];
            ExchangeLoop::Request request;
            request.host = item.ip.value_or(QString());
            // A machine with no stored port is asked on 4028.
            request.port = item.port.value_or(4028);
            request.command = (CommandVocabulary::machineKind(item) == MachineKind::Antminer
                                   ? QByteArrayLiteral("{\"command\":\"stats\"}")
                                   : QByteArrayLiteral("estats"));
            request.connectTimeoutMs = m_start.timeoutMs;
            request.replyTimeoutMs = m_start.timeoutMs;
            ExchangeLoop::Callbacks callbacks;
            // The item is captured by value because m_next moves on. Writing comes before
            // refilling, so each finished exchange frees exactly one slot.
            callbacks.done = [this, item](std::optional<QByteArray> reply) {
                write(item, reply);
                startMore();
            };
            m_loop.start(std::move(request), std::move(callbacks));
        }
    }

    void write(const ScanIpModel &item, const std::optional<QByteArray> &reply) {
        if (m_failed || m_context.stopRequested())
            return;
        const QDateTime now = QDateTime::currentDateTime();
        const QString folder = MonitorLogFile::dayFolder(m_start.root, now.date());
        // Each day folder is tried once per round, even if creating it failed. A round that
        // crosses midnight makes the new day's folder when its first reply arrives.
        if (!m_folders.contains(folder)) {
            m_folders.insert(folder);
            if (const std::optional<QString> error = MonitorLogFile::createDirectoryIfNotExists(folder)) {
                // No machine's file can be written without the day's folder: the round ends here.
                m_failed = true;
                Logger::log(QStringLiteral("准备创建日志数据解析失败 - ") + *error);
                // Results gathered so far are sent before the error, so the owner receives them
                // first.
                flush();
                m_context.sendSpecific(*error);
                return;
            }
        }
        const QString ip = item.ip.value_or(QString());
        const QString path = folder + QLatin1Char('/') +
                             MonitorLogFile::fileName(m_start.namePrefix, ip, item.dna.value_or(QString()),
                                                      item.type.value_or(QString()));
        if (const std::optional<QString> error = MonitorLogFile::append(path, MonitorLogFile::block(now, reply))) {
            // This machine's file only: the others are still written, and the owner hears which one failed.
            Logger::log(QStringLiteral("准备创建日志数据解析失败 - ") + *error);
            // Only this machine's result becomes a failure; m_failed stays false, so the round
            // goes on.
            m_block.results << MachineResult::failed(ip, CommandResult::failed, UiText(*error));
            if (m_block.results.size() >= kBlockSize)
                flush();
            return;
        }
        Logger::log(QStringLiteral("成功生成日志文件: ") + path);
        MachineResult result;
        result.key = ip;
        result.values = {path};
        // A machine that gave no reply still gets its block, and its result reads [path, "null"].
        if (!reply)
            result.values << QStringLiteral("null");
        m_block.results << result;
        if (m_block.results.size() >= kBlockSize)
            flush();
    }

    void flush() {
        if (m_block.results.isEmpty())
            return;
        m_context.sendResults(m_block);
        m_block.results.clear();
    }

    const QList<ScanIpModel> &m_machines;
    const MonitorRoundStart &m_start;
    const WorkerContext &m_context;
    ExchangeLoop m_loop;
    qsizetype m_next = 0;
    bool m_failed = false;
    QSet<QString> m_folders; // day folders made (or found) in this round
    MachineResultBlock m_block;
};

} // namespace

void run(const QList<ScanIpModel> &machines, const MonitorRoundStart &start, const WorkerContext &context) {
    Round(machines, start, context).run();
}

} // namespace MonitorRound
