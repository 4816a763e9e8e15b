#include "batch_machine_run.h"

#include "app/logger.h"
#include "engine/batch_loop.h"
#include "miner/command_vocabulary.h"
#include "miner/send_message.h"
#include "miner/tcp_utils.h"

namespace {

// Absent values become the empty text, both in logs and in results.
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
    // The text after the prefix is split at commas. Only the first field, the address, is kept;
    // the machine's mask and gateway replace the others.
    const QStringList fields =
        command.mid(command.indexOf(MinerCommand::staticIpPrefix) + MinerCommand::staticIpPrefix.size())
            .split(QLatin1Char(','));
    // With fewer than two fields, the command is returned as it stands, without the machine's
    // values.
    if (fields.size() < 2)
        return command;
    try {
        // Values that staticIp rejects throw; they are logged and treated like a missing mask or
        // gateway.
        return CommandVocabulary::staticIp(fields.first(), mask, gateway);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("[指令] - 静态IP参数错误: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace

void BatchMachineRun::start(const ScanIpModel &item, QStringList commands, const BatchStart &start, BatchLoop &loop,
                            Done done) {
    // Owned through a shared_ptr so that callbacks can keep the run alive with shared_from_this.
    // If sendNext finishes without queueing anything, the run is freed when start returns.
    std::shared_ptr<BatchMachineRun> run(new BatchMachineRun(item, std::move(commands), start, loop, std::move(done)));
    run->sendNext();
}

BatchMachineRun::BatchMachineRun(const ScanIpModel &item, QStringList commands, const BatchStart &start,
                                 BatchLoop &loop, Done done)
    : m_item(item), m_commands(std::move(commands)), m_start(start), m_loop(loop), m_done(std::move(done)) {}

void BatchMachineRun::sendNext() {
    // m_index moves forward here only for skipped commands; replied moves it after an accepted
    // reply, and each send leaves the loop by returning.
    for (; m_index < m_commands.size(); ++m_index) {
        QString command = m_commands[m_index];
        // Decided before any skipping, so a final reboot is delayed even when the commands before
        // it were skipped.
        const bool last = m_index == m_commands.size() - 1;
        if (isStaticAddress(command)) {
            Logger::log(QStringLiteral("pingData.mask: ") + text(m_item.mask) + QStringLiteral(", pingData.gateway: ") +
                        text(m_item.gateway));
            // When the flag is set, the static-address command goes out as written.
            if (!m_start.useDefaultMachineGateway) {
                const std::optional<QString> own = ownStaticAddress(command, m_item);
                if (!own) {
                    Logger::log(QStringLiteral("[指令] - 机器没有掩码或网关, 不再发送: ") + text(m_item.ip));
                    return finish(MachineResult::failed(text(m_item.ip), CommandResult::failed,
                                                        UiText(QStringLiteral("机器没有掩码或网关, 未发送"))));
                }
                command = *own;
            }
        }
        if (command.contains(MinerCommand::dnsPrefix) && !m_start.useDefaultMachineGateway)
            continue; // when it was the last, the reply before it is the machine's result
        if (last && command == MinerCommand::reboot) {
            Logger::log(QStringLiteral("[指令] - 最后一条指令是重启, 延时100毫秒: ") + command);
            // The pause runs on the batch loop's timer, so other machines' exchanges go on
            // meanwhile.
            m_loop.after(BatchWorkers::kRebootPauseMs, [self = shared_from_this(), command] { self->send(command); });
            return;
        }
        return send(command);
    }
    // No accepted reply means every command was skipped, or the list was empty, so the machine is
    // marked as skipped rather than failed.
    if (!m_lastReply)
        return finish(MachineResult::skip(text(m_item.ip), UiText(QStringLiteral("此机型没有该指令, 未发送"))));
    finish(MachineResult::succeeded(text(m_item.ip), *m_lastReply));
}

void BatchMachineRun::send(const QString &command) {
    // The message is built for this machine; a "[%" still present means a placeholder was left
    // unfilled.
    m_message = HiUtils::buildSendMessage(command, m_item);
    if (isStaticAddress(m_message) && m_message.contains(QLatin1String("[%"))) {
        // The address could not be filled in: never send a template to a miner.
        Logger::log(QStringLiteral("[指令] - 静态IP指令无法填写, 不再发送: ") + text(m_item.ip));
        return finish(MachineResult::failed(text(m_item.ip), CommandResult::failed,
                                            UiText(QStringLiteral("静态IP指令无法填写, 未发送"))));
    }
    attempt(1);
}

// One attempt of the request, as TcpUtils::retryTcpRequest makes it: a present reply (also an empty one) ends the
// attempts, an absent one is tried again after the pause.
void BatchMachineRun::attempt(int number) {
    // The item's ip and port must be present, since both are dereferenced. The batch timeout is
    // passed for both time fields of the request.
    m_loop.start({*m_item.ip, *m_item.port, m_message.toUtf8(), m_start.timeoutMs, m_start.timeoutMs},
                 {nullptr,
                  [self = shared_from_this(), number](std::optional<QByteArray> reply) {
                      // The reply bytes are decoded as UTF-8; an absent reply stays absent, which
                      // is what triggers a retry.
                      self->attempted(number, reply ? std::optional<QString>(QString::fromUtf8(*reply)) : std::nullopt);
                  },
                  nullptr});
}

void BatchMachineRun::attempted(int number, std::optional<QString> reply) {
    Logger::log(QStringLiteral("第%1次, 返回值: ").arg(number) + reply.value_or(QStringLiteral("null")));
    // Absent replies before the last allowed attempt schedule the next attempt after the pause.
    // The last attempt's absent reply goes on to replied.
    if (!reply && number < TcpUtils::retryAttempts) {
        m_loop.after(TcpUtils::retryPauseMs, [self = shared_from_this(), number] { self->attempt(number + 1); });
        return;
    }
    if (!reply)
        Logger::log(QStringLiteral("重试[ %1 ]次后仍然失败").arg(TcpUtils::retryAttempts));
    replied(std::move(reply));
}

void BatchMachineRun::replied(std::optional<QString> reply) {
    // hasNoReply decides what counts as no answer, and that ends the run with a noResponse
    // failure.
    if (CommandVocabulary::hasNoReply(reply)) {
        Logger::log(QStringLiteral("[指令] - 最后一条指令失败: ") + CommandVocabulary::maskForLog(m_message) +
                    QStringLiteral(" 返回值: ") + text(reply));
        return finish(
            MachineResult::failed(text(m_item.ip), CommandResult::noResponse, UiText(CommandResult::noResponse)));
    }
    Logger::log(QStringLiteral("[指令] - 指令: ") + CommandVocabulary::maskForLog(m_message) +
                QStringLiteral(" 返回值: ") + *reply);
    MachineResult judged = MachineResult::judged(text(m_item.ip), *reply);
    // A rejected command ends the run and the remaining commands are not sent. m_lastReply keeps
    // the earlier accepted reply but is no longer used.
    if (judged.isFailure()) {
        if (m_index < m_commands.size() - 1)
            Logger::log(QStringLiteral("[指令] - 矿机拒绝了指令, 其余指令不再发送: ") + text(m_item.ip));
        return finish(std::move(judged));
    }
    // Accepted replies overwrite one another, so success reports the reply to the last command
    // actually sent.
    m_lastReply = std::move(reply);
    ++m_index;
    sendNext();
}

void BatchMachineRun::finish(MachineResult result) {
    // std::exchange clears m_done before the call, so done runs at most once and any later finish
    // does nothing.
    if (m_done)
        std::exchange(m_done, nullptr)(std::move(result));
}
