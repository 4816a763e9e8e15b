/*
 * Polls the identification LEDs of one shard of machines until each is found lit or the session
 * stops. The worker first announces its name. It then walks the list in a circle, sending one LED
 * query per step. A lit machine leaves the list, gets the LED-off command and is reported at once;
 * an unlit, silent or failing one waits for the next lap.
 */
#include "led_listener.h"

#include "app/logger.h"
#include "engine/machine_result.h"
#include "miner/command_vocabulary.h"
#include "miner/parse_machine_log_utils.h"
#include "miner/tcp_utils.h"

#include <exception>

namespace LedListener {
namespace {

// The listener asks in the Q905 form or the ordinary one: only the board's CPU decides.
MachineKind ledKind(const ScanIpModel &item) {
    // A missing CPU counts as the ordinary kind.
    return item.cpu.value_or(QString()).contains(QLatin1String("Q905")) ? MachineKind::Q905 : MachineKind::Ordinary;
}

// One result per block, so each lit machine reaches the owner when it is found rather than when
// the shard ends.
void reportLit(const QString &ip, const WorkerContext &context) {
    MachineResult found;
    found.key = ip;
    found.values = {litValue};
    MachineResultBlock block;
    block.results << found;
    context.sendResults(block);
}

} // namespace

void isolateWhilePing(QList<ScanIpModel> items, const LedListenStart &start, const WorkerContext &context) {
    // First word to the main thread: this listener runs and hears the session's stop.
    context.sendSpecific(context.name());
    qsizetype position = 0;
    while (!context.stopRequested() && !items.isEmpty()) {
        // Starts a new lap, and also catches a removed last item: [A, B] at position 1 with B lit
        // leaves [A], so position 1 becomes 0.
        if (position >= items.size())
            position = 0;
        const ScanIpModel &item = items[position];
        const QString ip = item.ip.value_or(QString());
        const int port = item.port.value_or(4028);
        bool lit = false;
        try {
            const MachineKind kind = ledKind(item);
            const std::optional<QString> reply = TcpUtils::sendTcpRequest(
                ip, port, CommandVocabulary::ledQuery(kind), start.timeoutMs, start.timeoutMs, context.stopFlag());
            // The reply is dereferenced only after hasNoReply rules it out as missing. A throw in
            // the query or the parsing leaves lit false, so the machine is asked again next lap.
            lit = !CommandVocabulary::hasNoReply(reply) &&
                  CommandVocabulary::isLedLit(ParseMachineLogUtils::parseLedStatus(*reply), kind);
        } catch (const std::exception &error) {
            Logger::log(QStringLiteral("循环获取灯光信息出现异常: ") + QString::fromUtf8(error.what()));
        }
        // A machine lit just as the stop arrives is neither switched off nor reported.
        if (lit && !context.stopRequested()) {
            Logger::log(context.name() + QStringLiteral(" 找到了开灯的机器ip: ") + ip);
            items.removeAt(position); // the next machine now stands at this position
            // The reply to the LED-off command is not checked.
            TcpUtils::sendTcpRequest(ip, port, MinerCommand::ledOff, start.timeoutMs, start.timeoutMs,
                                     context.stopFlag());
            reportLit(ip, context);
        } else {
            ++position;
        }
        context.pause(start.pollPauseMs);
    }
    if (context.stopRequested())
        Logger::log(context.name() + QStringLiteral(" 收到停止指令 isOver = [true]"));
    Logger::log(QStringLiteral("线程结束 ") + context.name());
}

} // namespace LedListener
