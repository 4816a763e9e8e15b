#include "batch_window.h"

#include "app/logger.h"
#include "engine/batch_machine_run.h"
#include "miner/command_vocabulary.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

BatchWindow::BatchWindow(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context)
    : m_shard(shard), m_start(start), m_context(context) {}

void BatchWindow::run() {
    BatchLoop loop(m_context);
    m_loop = &loop;
    advance();
    const bool ended = loop.run();
    m_loop = nullptr;
    if (ended && !m_context.stopRequested())
        flush();
}

// Starts what the window has room for. A machine may end inside its own start (nothing to send), which asks for
// another round instead of nesting one.
void BatchWindow::advance() {
    if (m_advancing) {
        m_advanceAgain = true;
        return;
    }
    m_advancing = true;
    do {
        m_advanceAgain = false;
        startMore();
    } while (m_advanceAgain);
    m_advancing = false;
}

void BatchWindow::startMore() {
    const int window = std::max(1, m_start.window);
    while (!m_holding && m_next < m_shard.size() && m_inFlight < window) {
        if (m_context.stopRequested())
            return;
        const ScanIpModel &item = m_shard[m_next];
        if (!item.ip || !item.port) {
            Logger::log(QStringLiteral("[指令] - 机器数据不完整: ") + item.toString());
            ++m_next;
            record(std::nullopt);
            continue;
        }
        const MachineKind kind = CommandVocabulary::machineKind(item);
        if (const std::optional<QString> missing =
                m_start.sendAsTyped ? std::nullopt : CommandVocabulary::missingCommandReason(m_start.commands, kind)) {
            Logger::log(QStringLiteral("[指令] - 该机型没有此指令, 跳过: ") + *item.ip);
            ++m_next;
            record(MachineResult::skip(*item.ip, UiText(*missing)));
            continue;
        }
        // Each machine starts again from the batch's list, in its own kind's form.
        QStringList commands =
            CommandVocabulary::adaptForMachine(m_start.commands, kind, QDateTime::currentSecsSinceEpoch());
        const bool lone = commands.size() == 1 && commands.first() == MinerCommand::reboot;
        if (lone && m_inFlight > 0)
            return; // it waits for the machines before it
        ++m_next;
        ++m_inFlight;
        m_holding = lone;
        const QString first = commands.value(0);
        BatchMachineRun::start(item, std::move(commands), m_start, *m_loop,
                               [this, lone, first](MachineResult result) { ended(std::move(result), lone, first); });
    }
}

void BatchWindow::ended(MachineResult result, bool paused, const QString &command) {
    --m_inFlight;
    record(std::move(result));
    if (paused)
        pauseAfter(command);
    advance();
}

// The thread delay after a lone reboot; the next machine starts when it has passed.
void BatchWindow::pauseAfter(const QString &command) {
    int ms = BatchWorkers::kFallbackDelayMs;
    const std::optional<double> seconds = m_start.threadDelaySeconds;
    if (seconds && std::isfinite(*seconds) && *seconds >= 0) {
        ms = int(std::lround(*seconds * 1000.0));
        Logger::log(QStringLiteral("[指令] - 该线程执行重启或者唤醒操作, 延时%1毫秒: ").arg(ms) + command);
    } else {
        Logger::log(QStringLiteral("[错误] - 获取延迟时间失败: the thread delay setting is not a number"));
    }
    m_loop->after(ms, [this] {
        m_holding = false;
        advance();
    });
}

void BatchWindow::record(std::optional<MachineResult> result) {
    ++m_ended;
    if (result) {
        if (m_block.results.isEmpty())
            m_blockFirstAt = BatchLoop::Clock::now();
        m_blockBytes += (result->key.size() + result->value().size()) * qint64(sizeof(QChar));
        m_block.results.append(std::move(*result));
    }
    // The last machine of the shard sends what is left at once.
    if (++m_blockMachines == BatchWorkers::kBlockSize || m_blockBytes >= BatchWorkers::kBlockBytes ||
        m_ended == m_shard.size())
        flush();
    else
        armAgeTimer();
}

// A block that has waited kBlockAgeMs since its first entry goes out however small it is.
void BatchWindow::armAgeTimer() {
    if (m_block.results.isEmpty() || m_ageTimer)
        return;
    const auto due = m_blockFirstAt + std::chrono::milliseconds(BatchWorkers::kBlockAgeMs);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - BatchLoop::Clock::now()).count();
    m_ageTimer = m_loop->after(int(std::max<long long>(0, left)), [this] {
        m_ageTimer.reset();
        flush();
    });
}

void BatchWindow::flush() {
    if (m_ageTimer && m_loop)
        m_loop->cancel(*m_ageTimer);
    m_ageTimer.reset();
    // A stopped batch reports nothing more.
    if (!m_block.results.isEmpty() && !m_context.stopRequested())
        m_context.sendResults(m_block);
    m_block.results.clear();
    m_blockMachines = 0;
    m_blockBytes = 0;
}
