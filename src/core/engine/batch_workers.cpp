#include "batch_workers.h"

#include "app/logger.h"
#include "engine/machine_result.h"
#include "miner/command_vocabulary.h"
#include "miner/send_message.h"
#include "miner/tcp_utils.h"

#include <QDateTime>
#include <cmath>

namespace BatchWorkers {
namespace {

constexpr qint64 kBlockBytes = 1024 * 1024;

QString text(const std::optional<QString> &value) {
    return value.value_or(QString());
}

bool isStaticAddress(const QString &command) {
    return command.contains(MinerCommand::staticIpPrefix);
}

// With the manual settings off, a static-address command takes the machine's own mask and gateway. Absent when
// the machine has none (or values that cannot go into the command): it gets no half-configured address.
std::optional<QString> ownStaticAddress(const QString &command, const ScanIpModel &item) {
    const QString mask = text(item.mask);
    const QString gateway = text(item.gateway);
    if (mask.isEmpty() || gateway.isEmpty())
        return std::nullopt;
    const QStringList fields =
        command.mid(command.indexOf(MinerCommand::staticIpPrefix) + MinerCommand::staticIpPrefix.size())
            .split(QLatin1Char(','));
    if (fields.size() < 2)
        return command;
    try {
        return CommandVocabulary::staticIp(fields.first(), mask, gateway);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("[指令] - 静态IP参数错误: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

void threadDelayPause(const BatchStart &start, const QString &command, const WorkerContext &context) {
    int ms = kFallbackDelayMs;
    if (start.threadDelaySeconds && std::isfinite(*start.threadDelaySeconds) && *start.threadDelaySeconds >= 0) {
        ms = int(std::lround(*start.threadDelaySeconds * 1000.0));
        Logger::log(QStringLiteral("[指令] - 该线程执行重启或者唤醒操作, 延时%1毫秒: ").arg(ms) + command);
    } else {
        Logger::log(QStringLiteral("[错误] - 获取延迟时间失败: the thread delay setting is not a number"));
    }
    context.pause(ms);
}

// Runs a shard machine by machine and reports the results in blocks.
template <typename RunMachine>
void walkShard(const QList<ScanIpModel> &shard, const WorkerContext &context, RunMachine runMachine) {
    MachineResultBlock block;
    qint64 blockBytes = 0;
    int machines = 0;
    const auto flush = [&] {
        if (!block.results.isEmpty())
            context.sendResults(block);
        block.results.clear();
        blockBytes = 0;
        machines = 0;
    };
    for (const ScanIpModel &item : shard) {
        if (context.stopRequested())
            return;
        if (!item.ip || !item.port) {
            Logger::log(QStringLiteral("[指令] - 机器数据不完整: ") + item.toString());
        } else if (const std::optional<QString> result = runMachine(item)) {
            block.results.append({*item.ip, {*result}});
            blockBytes += (item.ip->size() + result->size()) * qint64(sizeof(QChar));
        }
        if (++machines == kBlockSize || blockBytes >= kBlockBytes)
            flush();
    }
    flush();
}

} // namespace

namespace {

// Sends one machine's own command list in order; stops at the first command without a reply.
std::optional<QString> sendCommonCommands(const QStringList &commands, const ScanIpModel &item, const BatchStart &start,
                                          const WorkerContext &context) {
    std::optional<QString> result;
    for (qsizetype index = 0; index < commands.size(); ++index) {
        if (context.stopRequested())
            return std::nullopt;
        QString command = commands[index];
        const bool last = index == commands.size() - 1;
        if (isStaticAddress(command)) {
            Logger::log(QStringLiteral("pingData.mask: ") + text(item.mask) + QStringLiteral(", pingData.gateway: ") +
                        text(item.gateway));
            if (!start.useDefaultMachineGateway) {
                const std::optional<QString> own = ownStaticAddress(command, item);
                if (!own) {
                    Logger::log(QStringLiteral("[指令] - 机器没有掩码或网关, 不再发送: ") + text(item.ip));
                    return CommandResult::failed;
                }
                command = *own;
            }
        }
        if (command.contains(MinerCommand::dnsPrefix) && !start.useDefaultMachineGateway)
            continue; // when it was the last, the machine has no result
        if (last && command == MinerCommand::reboot) {
            Logger::log(QStringLiteral("[指令] - 最后一条指令是重启, 延时100毫秒: ") + command);
            if (!context.pause(kRebootPauseMs))
                return std::nullopt;
        }
        const QString message = HiUtils::buildSendMessage(command, item);
        if (isStaticAddress(message) && message.contains(QLatin1String("[%"))) {
            // The address could not be filled in: never send a template to a miner.
            Logger::log(QStringLiteral("[指令] - 静态IP指令无法填写, 不再发送: ") + text(item.ip));
            return CommandResult::failed;
        }
        const std::optional<QString> reply = TcpUtils::retryTcpRequest(*item.ip, *item.port, message, start.timeoutMs,
                                                                       start.timeoutMs, context.stopFlag());
        if (CommandVocabulary::hasNoReply(reply)) {
            Logger::log(QStringLiteral("[指令] - 最后一条指令失败: ") + CommandVocabulary::maskForLog(message) +
                        QStringLiteral(" 返回值: ") + text(reply));
            return CommandResult::noResponse;
        }
        Logger::log(QStringLiteral("[指令] - 指令: ") + CommandVocabulary::maskForLog(message) +
                    QStringLiteral(" 返回值: ") + *reply);
        if (last)
            result = *reply;
    }
    return result;
}

} // namespace

std::optional<QString> runCommonMachine(const ScanIpModel &item, const BatchStart &start,
                                        const WorkerContext &context) {
    const QStringList commands = CommandVocabulary::adaptForMachine(
        start.commands, CommandVocabulary::machineKind(item), QDateTime::currentSecsSinceEpoch());
    const std::optional<QString> result = sendCommonCommands(commands, item, start, context);
    // A reboot or wake on its own: the next machine waits, so a row of machines does not start at once.
    if (commands.size() == 1 && commands.first() == MinerCommand::reboot && !context.stopRequested())
        threadDelayPause(start, commands.first(), context);
    return result;
}

std::optional<QString> runSwitchModeMachine(const ScanIpModel &item, const BatchStart &start,
                                            const WorkerContext &context) {
    const MachineKind kind = CommandVocabulary::machineKind(item);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (qsizetype index = 0; index < start.commands.size(); ++index) {
        if (context.stopRequested())
            return std::nullopt;
        const bool last = index == start.commands.size() - 1;
        const std::optional<QString> form = CommandVocabulary::formFor(start.commands[index], kind, now);
        if (!form)
            continue; // not sent to this kind; when it was the last, the machine has no result
        const QString &command = *form;
        const bool reboot = start.commands[index] == MinerCommand::reboot;
        if (last && reboot) {
            Logger::log(QStringLiteral("[更改模式] - 最后一条指令是重启, 延时100毫秒: ") + command);
            if (!context.pause(kRebootPauseMs))
                return std::nullopt;
        }
        const std::optional<QString> reply = TcpUtils::sendTcpRequest(*item.ip, *item.port, command, start.timeoutMs,
                                                                      start.timeoutMs, context.stopFlag());
        context.pause(start.switchModePauseMs);
        if (CommandVocabulary::hasNoReply(reply))
            return CommandResult::noResponse;
        if (last && reboot) {
            Logger::log(QStringLiteral("[更改模式] - 最后一条指令是重启: ") + command +
                        QStringLiteral(" , 返回值是: ") + *reply);
            return *reply;
        }
        if (!CommandVocabulary::isSwitchModeSuccess(*reply)) {
            Logger::log(QStringLiteral("[更改模式] - 指令执行失败了: ") + command + QStringLiteral(" , 返回值是: ") +
                        *reply);
            return CommandResult::failed;
        }
        Logger::log(QStringLiteral("[更改模式] - 指令执行成功: ") + command + QStringLiteral(" , 返回值是: ") + *reply);
        if (last)
            return *reply;
    }
    return std::nullopt;
}

void isolateMultiPing(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context) {
    walkShard(shard, context, [&](const ScanIpModel &item) { return runCommonMachine(item, start, context); });
}

void isolateMultiSwitchMode(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context) {
    walkShard(shard, context, [&](const ScanIpModel &item) { return runSwitchModeMachine(item, start, context); });
}

} // namespace BatchWorkers
