#include "scan_workers.h"

#include "app/logger.h"
#include "engine/machine_result.h"
#include "miner/tcp_utils.h"

namespace ScanWorkers {
namespace {

const QString kNoResponse = QStringLiteral("未响应");

struct FollowUp {
    QString command;
    QString failureLog;
};

// Asks one address: the first command decides whether it answers at all; each later command
// contributes its reply or the empty text, so the entry length is fixed once the first answered.
QStringList queryAddress(const ScanIpModel &address, const QString &first, const QList<FollowUp> &followUps,
                         const WorkerContext &context, int timeoutMs) {
    const QString ip = *address.ip;
    const int port = *address.port;
    const auto ask = [&](const QString &command) {
        return TcpUtils::sendTcpRequest(ip, port, command, timeoutMs, timeoutMs, context.stopFlag());
    };
    const std::optional<QString> head = ask(first);
    if (!head || head->isEmpty())
        return {kNoResponse};
    QStringList values{*head};
    for (const FollowUp &followUp : followUps) {
        if (context.stopRequested())
            break;
        try {
            values << ask(followUp.command).value_or(QString());
        } catch (const std::exception &error) {
            values << QString();
            Logger::log(followUp.failureLog + QString::fromUtf8(error.what()));
        }
    }
    while (values.size() < followUps.size() + 1)
        values << QString();
    return values;
}

// A block goes to the main thread after kBlockSize addresses, or earlier once its replies hold kBlockBytes:
// what a worker keeps is bounded by bytes, whatever the miners send.
void walkShard(const QList<ScanIpModel> &addresses, const QString &first, const QList<FollowUp> &followUps,
               const WorkerContext &context, int timeoutMs) {
    QStringList block;
    qint64 blockBytes = 0;
    int blockAddresses = 0;
    const auto flush = [&] {
        context.sendBlock(block);
        block.clear();
        blockBytes = 0;
        blockAddresses = 0;
    };
    for (const ScanIpModel &address : addresses) {
        if (context.stopRequested())
            return;
        if (!address.ip || !address.port) {
            Logger::log(QStringLiteral("扫描机器出现异常: ") + address.toString());
        } else {
            block << MachineResults::encode(*address.ip, queryAddress(address, first, followUps, context, timeoutMs));
            blockBytes += block.last().size() * qint64(sizeof(QChar));
        }
        if (++blockAddresses == kBlockSize || blockBytes >= kBlockBytes)
            flush();
    }
    if (blockAddresses > 0)
        flush();
}

} // namespace

void isolatePing(const QList<ScanIpModel> &addresses, const WorkerContext &context, int timeoutMs) {
    static const QList<FollowUp> followUps{
        {QStringLiteral("{\"command\":\"version\"}"), QStringLiteral("解析Version日志数据出现异常, 继续 - ")},
        {QStringLiteral("{\"command\":\"pools\"}"), QStringLiteral("解析Pools日志数据出现异常, 继续 - ")},
        {QStringLiteral("ascset|0,ip"), QStringLiteral("解析IP日志数据出现异常, 继续 - ")},
    };
    walkShard(addresses, QStringLiteral("estats"), followUps, context, timeoutMs);
}

void isolatePingAntminer(const QList<ScanIpModel> &addresses, const WorkerContext &context, int timeoutMs) {
    static const QList<FollowUp> followUps{
        {QStringLiteral("{\"command\":\"pools\"}"), QStringLiteral("解析Pools日志数据出现异常, 继续 - ")},
    };
    walkShard(addresses, QStringLiteral("{\"command\":\"stats\"}"), followUps, context, timeoutMs);
}

} // namespace ScanWorkers
