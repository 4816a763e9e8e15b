/*
 * Runs the compact scan. Each worker asks every address of its shard for "estats", turns each
 * reply into a record's JSON text on the worker and sends one result block per chunk. CompactScan
 * decodes those texts back into records on the main thread and emits them, then emits the
 * operation's elapsed time when the operation finishes.
 */
#include "compact_scan_worker.h"

#include "app/logger.h"
#include "miner/parse_ip_utils.h"
#include "miner/parse_machine_log_utils.h"
#include "miner/tcp_utils.h"
#include "model/miner_family.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <exception>

namespace CompactScanWorker {

std::optional<QString> recordText(const QString &ip, const QString &placeId, const QString &reply) {
    try {
        // Parsing may throw; the catch below turns that into an absent record, so one bad reply
        // cannot end the worker.
        MachineLogModel record = ParseMachineLogUtils::parse(reply);
        record.ip = ip;
        // The list shows the current farm's records only, and the detail refresh picks its commands by family.
        record.placeId = placeId;
        // Every record is marked with the Tessel family, whatever answered.
        record.machineType = MinerFamilies::machineTypeText(MinerFamily::Tessel);
        return QString::fromUtf8(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact));
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("扫描机器出现异常: ") + ip + QStringLiteral(", ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

void isolatePing(const QList<ScanIpModel> &shard, const QString &placeId, int timeoutMs, const WorkerContext &context) {
    static const QString estats = QStringLiteral("estats");
    // With 250 addresses, this gives chunks of 100, 100 and 50. Each chunk is sent as its own
    // block, even when empty.
    for (qsizetype start = 0; start < shard.size(); start += kChunkSize) {
        QList<MachineResult> texts;
        for (const ScanIpModel &address : shard.mid(start, kChunkSize)) {
            // A stop returns at once, and the records of the chunk in progress are not sent.
            if (context.stopRequested())
                return;
            // An address without an IP is logged and skipped; a missing port falls back to the
            // miner API port.
            if (!address.ip) {
                Logger::log(QStringLiteral("扫描机器出现异常: ") + address.toString());
                continue;
            }
            const std::optional<QString> reply =
                TcpUtils::sendTcpRequest(*address.ip, address.port.value_or(ParseIpUtils::minerApiPort), estats,
                                         timeoutMs, timeoutMs, context.stopFlag());
            // No reply, or an empty one, leaves the address out of the block with no log line.
            if (!reply || reply->isEmpty())
                continue;
            if (const std::optional<QString> text = recordText(*address.ip, placeId, *reply))
                texts.append({*address.ip, {*text}});
        }
        // Tag 0 is the only tag the receiving side accepts.
        context.sendResults({0, texts});
    }
}

} // namespace CompactScanWorker

CompactScan::CompactScan(QObject *parent) : QObject(parent) {
    connect(&m_operation, &MachineOperation::resultsArrived, this,
            [this](int tag, const QList<MachineResult> &results) {
                // A block with any other tag is logged and dropped whole.
                if (tag != 0) {
                    Logger::log(QStringLiteral("无效的消息类型: ") + QString::number(tag));
                    return;
                }
                QList<MachineLogModel> records;
                for (const MachineResult &result : results) {
                    // A record whose decoding throws is logged and left out; the rest of the block
                    // still arrives.
                    try {
                        records << MachineLogModel::fromJson(QJsonDocument::fromJson(result.value().toUtf8()).object());
                    } catch (const std::exception &error) {
                        Logger::log(QStringLiteral("解析机器数据出现异常: ") + QString::fromUtf8(error.what()));
                    }
                }
                // Emitted for every block of tag 0, including empty ones.
                emit recordsArrived(records);
            });
    // This scan does not use specific payloads; each one is only logged.
    connect(&m_operation, &MachineOperation::specificArrived, this,
            [](const QVariant &payload) { Logger::log(QStringLiteral("无效的消息类型: ") + payload.toString()); });
    connect(&m_operation, &MachineOperation::finished, this,
            [this](const MachineOperationOutcome &outcome) { emit finished(outcome.elapsedMs); });
}

bool CompactScan::start(const QList<ScanIpModel> &addresses, const QString &placeId, int workerCap) {
    // The time-out is copied at start, so calling setTimeoutMs during a run does not reach that
    // run's workers.
    const int timeoutMs = m_timeoutMs;
    return m_operation.start(MachineOperation::split(addresses, workerCap),
                             [placeId, timeoutMs](const QList<ScanIpModel> &shard, const WorkerContext &context) {
                                 CompactScanWorker::isolatePing(shard, placeId, timeoutMs, context);
                             });
}
