/*
 * Holds the two batch routines a worker runs over its shard. The common routine hands the whole
 * shard to BatchWindow on one exchange loop and logs any exception thrown from it. The switch-mode
 * routine walks the shard with walkShard, which calls runSwitchModeMachine for one machine at a
 * time with blocking requests and gathers the results into blocks sent through the worker context.
 */
#include "batch_workers.h"

#include "app/logger.h"
#include "engine/batch_window.h"
#include "engine/machine_result.h"
#include "miner/command_vocabulary.h"
#include "miner/tcp_utils.h"

#include <QDateTime>
#include <exception>

namespace BatchWorkers {
namespace {

// Runs a shard machine by machine and reports the results in blocks.
template <typename RunMachine>
void walkShard(const QList<ScanIpModel> &shard, const WorkerContext &context, RunMachine runMachine) {
    MachineResultBlock block;
    qint64 blockBytes = 0;
    int machines = 0;
    // Sends only a non-empty block, but always resets the counters.
    const auto flush = [&] {
        if (!block.results.isEmpty())
            context.sendResults(block);
        block.results.clear();
        blockBytes = 0;
        machines = 0;
    };
    for (const ScanIpModel &item : shard) {
        // A stop returns without flushing, so the pending block of a stopped worker is never sent.
        if (context.stopRequested())
            return;
        // An incomplete machine is only logged, yet it still counts toward the block size below.
        if (!item.ip || !item.port) {
            Logger::log(QStringLiteral("[指令] - 机器数据不完整: ") + item.toString());
        } else if (std::optional<MachineResult> result = runMachine(item)) {
            // Counts two bytes per UTF-16 unit of the address and the value: a 12-character
            // address with a 20-character reply adds 64.
            blockBytes += (item.ip->size() + result->value().size()) * qint64(sizeof(QChar));
            block.results.append(std::move(*result));
        }
        // The block goes out after 100 machines, counted with or without a result, or once its
        // text reaches 1 MiB.
        if (++machines == kBlockSize || blockBytes >= kBlockBytes)
            flush();
    }
    flush();
}

} // namespace

std::optional<MachineResult> runSwitchModeMachine(const ScanIpModel &item, const BatchStart &start,
                                                  const WorkerContext &context) {
    const QString ip = *item.ip;
    const MachineKind kind = CommandVocabulary::machineKind(item);
    // One timestamp per machine, so every command form built for it gets the same time.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    std::optional<QString> lastReply;
    for (qsizetype index = 0; index < start.commands.size(); ++index) {
        if (context.stopRequested())
            return std::nullopt;
        const bool last = index == start.commands.size() - 1;
        const std::optional<QString> form = CommandVocabulary::formFor(start.commands[index], kind, now);
        // A command with no form for this kind is passed over with no request and no pause.
        if (!form)
            continue; // not sent to this kind
        const QString &command = *form;
        const bool reboot = start.commands[index] == MinerCommand::reboot;
        // Only a reboot in last place gets this extra pause; a pause cut short by a stop ends the
        // machine with no result.
        if (last && reboot) {
            Logger::log(QStringLiteral("[更改模式] - 最后一条指令是重启, 延时100毫秒: ") + command);
            if (!context.pause(kRebootPauseMs))
                return std::nullopt;
        }
        const std::optional<QString> reply = TcpUtils::sendTcpRequest(*item.ip, *item.port, command, start.timeoutMs,
                                                                      start.timeoutMs, context.stopFlag());
        // The pause follows every request, answered or not, and its outcome is ignored here.
        context.pause(start.switchModePauseMs);
        // No reply fails the machine at once, and its remaining commands are not sent.
        if (CommandVocabulary::hasNoReply(reply))
            return MachineResult::failed(ip, CommandResult::noResponse, UiText(CommandResult::noResponse));
        MachineResult judged = MachineResult::judged(ip, *reply);
        // A final reboot succeeds on any reply that the judging does not call a failure, with no
        // switch-mode success check.
        if (last && reboot && !judged.isFailure()) {
            Logger::log(QStringLiteral("[更改模式] - 最后一条指令是重启: ") + command +
                        QStringLiteral(" , 返回值是: ") + *reply);
            return judged;
        }
        if (judged.isFailure() || !CommandVocabulary::isSwitchModeSuccess(*reply)) {
            Logger::log(QStringLiteral("[更改模式] - 指令执行失败了: ") + command + QStringLiteral(" , 返回值是: ") +
                        *reply);
            // A reply that is not judged a failure but is no switch-mode success becomes a
            // refusal, with the first 200 trimmed characters of the reply as its reason.
            if (!judged.isFailure())
                judged =
                    MachineResult::failed(ip, CommandResult::failed,
                                          UiText(QStringLiteral("矿机拒绝: @reason"),
                                                 {{QStringLiteral("reason"), judged.value().trimmed().left(200)}}));
            judged.values = {CommandResult::failed};
            return judged;
        }
        Logger::log(QStringLiteral("[更改模式] - 指令执行成功: ") + command + QStringLiteral(" , 返回值是: ") + *reply);
        lastReply = *reply;
        if (last)
            return judged;
    }
    // Reached when the last command had no form for this kind: the last reply received gives
    // success, and a machine that was sent nothing is skipped.
    if (lastReply)
        return MachineResult::succeeded(ip, *lastReply);
    return MachineResult::skip(ip, UiText(QStringLiteral("此机型没有该指令, 未发送")));
}

void isolateMultiPing(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context) {
    // An exception ends only this worker's shard and is logged with the worker's name.
    try {
        BatchWindow(shard, start, context).run();
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("指令线程出现异常: ") + context.name() + QStringLiteral(", ") +
                    QString::fromUtf8(error.what()));
    }
}

void isolateMultiSwitchMode(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context) {
    walkShard(shard, context, [&](const ScanIpModel &item) { return runSwitchModeMachine(item, start, context); });
}

} // namespace BatchWorkers
