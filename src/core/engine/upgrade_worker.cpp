/*
 * Sends a firmware image to one shard of machines on a worker thread, choosing the way by the
 * machine's kind. Ordinary boards get the piece commands one by one over TCP and a reboot
 * (upgradeInPieces); other kinds get the image whole in one multipart POST (upload, through
 * httpUpgrade or httpUpgradeAntminer). Each machine's outcome becomes a MachineResult through
 * judged, whose failure flag comes from isFailure. isolateMultiUpgrade walks the shard, announces
 * each machine, and sends results in blocks bounded by count and age, stopping as soon as the pass
 * asks it to.
 */
#include "upgrade_worker.h"

#include "app/logger.h"
#include "miner/command_vocabulary.h"
#include "miner/miner_refusal.h"
#include "miner/tcp_utils.h"

#include <QDateTime>
#include <QJsonDocument>
#include <memory>

namespace UpgradeWorker {
namespace {

constexpr int kMaxLocationChars = 256;

// The failure reason keeps at most MinerRefusal::kMaxMessageChars of the reply, so a long board
// answer cannot bloat the result.
MachineResult judged(const QString &ip, const QString &value) {
    MachineResult result{ip, {value}};
    result.failure = isFailure(value);
    if (*result.failure)
        result.reason = UiText(value.left(MinerRefusal::kMaxMessageChars));
    return result;
}

// The position of the last piece in the list (the reboot follows it).
qsizetype lastPieceIndex(const QStringList &commands) {
    // Walks from the end and returns -1 when no command has the upgrade prefix; in that case no
    // command is ever treated as the last piece.
    for (qsizetype index = commands.size() - 1; index >= 0; --index)
        if (commands[index].startsWith(MinerCommand::upgradePrefix))
            return index;
    return -1;
}

// The web server's answer as a result text, cut to a bounded length.
QString bodyText(const QByteArray &body, bool asJson) {
    QString text;
    if (asJson) {
        const QJsonDocument json = QJsonDocument::fromJson(body);
        // Valid JSON is re-written compact; anything that does not parse is kept as raw text. The
        // cut to kMaxBodyChars (4096) comes after either.
        text = json.isNull() ? QString::fromUtf8(body) : QString::fromUtf8(json.toJson(QJsonDocument::Compact));
    } else {
        text = QString::fromUtf8(body);
    }
    return text.left(kMaxBodyChars);
}

// The answer that means the image was taken: the Q905 board's exact words, or the Antminer JSON's marker.
bool isUploadOk(const QString &text, bool jsonBody) {
    // The Antminer check looks for the marker anywhere in the body; the Q905 check needs the whole
    // trimmed body to equal q905UploadOk.
    return jsonBody ? text.contains(QLatin1String("Upload success")) : text.trimmed() == q905UploadOk;
}

QString attempts(const WebResponse &response) {
    // retryCount counts re-sends, so 2 re-sends read " (3 attempts)"; no re-send adds nothing.
    return response.retryCount > 0 ? QStringLiteral(" (%1 attempts)").arg(response.retryCount + 1) : QString();
}

QList<MachineResult> upload(const ScanIpModel &item, const UpgradeStart &start, WebClient &client,
                            const std::atomic_bool *cancel, const QString &path, bool jsonBody) {
    const QString ip = item.ip.value_or(QString());
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(ip);
    // The port is written into the URL only when it is not 80, the scheme's default.
    if (start.httpPort != 80)
        url.setPort(start.httpPort);
    url.setPath(path);
    const MultipartBody body =
        MultipartBody::build({{"file", start.fileName.toUtf8(), "application/octet-stream", start.image}});
    const WebResponse response =
        client.sendAndWait({"POST", url, {{"Content-Type", body.contentType}}, body.data}, cancel);
    // A cancelled upload yields no result at all and is not logged.
    if (response.error == WebError::Cancelled)
        return {};
    QString value;
    // Every failure text here starts with "HTTP upgrade ", which isFailure treats as a failure.
    if (response.error != WebError::None) {
        value = QStringLiteral("HTTP upgrade error: ") + response.errorText + attempts(response);
    } else if (response.statusCode >= 300 && response.statusCode < 400) {
        // Never followed: the image goes to this machine or nowhere.
        value = QStringLiteral("HTTP upgrade failed: %1, redirected to %2 (not followed)")
                    .arg(response.statusCode)
                    .arg(response.location.isEmpty() ? QStringLiteral("no location")
                                                     : QString::fromUtf8(response.location).left(kMaxLocationChars));
    } else if (response.statusCode != 200) {
        value = QStringLiteral("HTTP upgrade failed: ") + QString::number(response.statusCode);
    } else {
        const QString text = bodyText(response.body, jsonBody);
        // Only a 200 whose body passes isUploadOk becomes "Success"; any other 200 keeps up to
        // 4096 characters of the body after the prefix.
        value = isUploadOk(text, jsonBody) ? success : QStringLiteral("HTTP upgrade response invalid: ") + text;
    }
    Logger::log(QStringLiteral("[升级指令] 上传固件 ") + url.toString() + QStringLiteral(" - ") + value);
    return {judged(ip, value)};
}

} // namespace

// For example maxRetries 5 becomes 2 and -1 becomes 0; a deadline of 0 or less becomes ten
// minutes. Re-sending after the image went out whole is always switched off, whatever was given.
WebClientOptions uploadOptions(const WebClientOptions &given) {
    WebClientOptions options = given;
    if (options.deadlineMs <= 0)
        options.deadlineMs = kUploadDeadlineMs;
    options.maxRetries = qBound(0, options.maxRetries, kUploadMaxRetries);
    options.resendAfterSent = false;
    return options;
}

bool isFailure(const QString &value) {
    return CommandVocabulary::isFailureResult(value) || value.startsWith(QLatin1String("HTTP upgrade ")) ||
           CommandVocabulary::isUpgradePieceFailure(value);
}

QList<MachineResult> httpUpgrade(const ScanIpModel &item, const UpgradeStart &start, WebClient &client,
                                 const std::atomic_bool *cancel) {
    return upload(item, start, client, cancel, QStringLiteral("/upload"), false);
}

QList<MachineResult> httpUpgradeAntminer(const ScanIpModel &item, const UpgradeStart &start, WebClient &client,
                                         const std::atomic_bool *cancel) {
    return upload(item, start, client, cancel, QStringLiteral("/cgi-bin/upgrade.cgi"), true);
}

// For commands [p1, p2, p3, reboot], lastPiece is 2: p3 gets the long reply time-out, and the
// final result is p3's reply, not the reboot's. The reboot's reply only counts if it is missing or
// a refusal.
std::optional<MachineResult> upgradeInPieces(const ScanIpModel &item, const UpgradeStart &start, qint64 workerStartMs,
                                             const WorkerContext &context) {
    const QString ip = *item.ip;
    const QStringList &commands = start.commands;
    const qsizetype n = commands.size();
    const qsizetype lastPiece = lastPieceIndex(commands);
    std::optional<QString> result;
    for (qsizetype k = 0; k < n; ++k) {
        const QString &command = commands[k];
        // The pause before the reboot only happens when the last command is the reboot itself; a
        // stop during it returns no result.
        if (k == n - 1 && command == MinerCommand::reboot) {
            Logger::log(QStringLiteral("[升级指令] - 最后一条指令是重启, 延时100毫秒: ") + command);
            if (!context.pause(kRebootPauseMs))
                return std::nullopt;
        }
        if (k == lastPiece)
            Logger::log(QStringLiteral("[升级指令] -------------    文件发送完毕 耗时: [%1]")
                            .arg(QDateTime::currentMSecsSinceEpoch() - workerStartMs));
        const int replyMs = k == lastPiece ? start.timeouts.lastPieceReplyMs : start.timeouts.pieceReplyMs;
        const std::optional<QString> reply =
            TcpUtils::retryTcpRequest(ip, *item.port, command, replyMs, start.timeouts.connectMs, context.stopFlag());
        // Checked before the reply is judged, so a machine interrupted by a stop gets no result
        // rather than a "no response".
        if (context.stopRequested())
            return std::nullopt;
        if (CommandVocabulary::hasNoReply(reply)) {
            Logger::log(QStringLiteral("[升级指令] 失败 break - 返回值: ") + reply.value_or(QStringLiteral("null")));
            // Also when the reboot went unanswered: the machine's result becomes "未响应".
            return judged(ip, CommandResult::noResponse);
        }
        const std::optional<QString> refusal = MinerRefusal::messageOf(*reply);
        // A failed last piece returns before the reboot is sent, and a refusal in that reply
        // becomes the reason.
        if (k == lastPiece && CommandVocabulary::isUpgradePieceFailure(*reply)) {
            Logger::log(QStringLiteral("[升级指令] 升级失败, 跳过重启指令 - 返回值: ") + *reply);
            MachineResult failed = judged(ip, *reply);
            if (refusal)
                failed.reason = UiText(QStringLiteral("矿机拒绝: @reason"), {{QStringLiteral("reason"), *refusal}});
            return failed;
        }
        if (refusal) {
            // A refused piece or reboot ends the machine's upgrade: nothing more is sent, no reboot follows.
            Logger::log(QStringLiteral("[升级指令] 矿机拒绝 break - 返回值: ") + *reply);
            return MachineResult::failed(
                ip, *reply, UiText(QStringLiteral("矿机拒绝: @reason"), {{QStringLiteral("reason"), *refusal}}));
        }
        if (k == lastPiece)
            result = *reply;
        Logger::log(QStringLiteral("[升级指令] [%1 / %2] 成功 continue - 返回值: ").arg(k + 1).arg(n) + *reply);
    }
    // Reached only when lastPieceIndex found no piece, since every other path through the loop
    // either returns or sets result at the last piece.
    if (!result)
        return std::nullopt; // a list without pieces: nothing was upgraded
    return judged(ip, *result);
}

void isolateMultiUpgrade(const QList<ScanIpModel> &shard, const UpgradeStart &start, const WorkerContext &context) {
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    MachineResultBlock block;
    qint64 lastFlushMs = startedMs;
    int machines = 0;
    // Sends the pending block if it has results, then resets the counter and the age clock either
    // way.
    const auto flush = [&] {
        if (!block.results.isEmpty())
            context.sendResults(block);
        block.results.clear();
        machines = 0;
        lastFlushMs = QDateTime::currentMSecsSinceEpoch();
    };
    for (const ScanIpModel &item : shard) {
        // A stop drops the block not yet sent: the loop returns without flushing.
        if (context.stopRequested())
            return;
        // A machine without an address or port gets no result, but still counts toward the block
        // size below.
        if (!item.ip || item.ip->isEmpty() || !item.port) {
            Logger::log(QStringLiteral("[升级指令] - 机器数据不完整: ") + item.toString());
        } else {
            context.sendSpecific(QString::fromUtf8(QJsonDocument(item.toJson()).toJson(QJsonDocument::Compact)));
            const MachineKind kind = CommandVocabulary::machineKind(item);
            QList<MachineResult> results;
            if (kind == MachineKind::Ordinary) {
                if (const std::optional<MachineResult> result = upgradeInPieces(item, start, startedMs, context))
                    results << *result;
            } else {
                // A client of its own for each machine: whatever a hostile server left behind in the last one (a
                // connection cut off at the reply cap) goes with it.
                WebClient web(uploadOptions(start.web));
                results = kind == MachineKind::Antminer ? httpUpgradeAntminer(item, start, web, context.stopFlag())
                                                        : httpUpgrade(item, start, web, context.stopFlag());
            }
            // Checked after the work, so a result finished as the stop came is also dropped.
            if (context.stopRequested())
                return;
            block.results << results;
        }
        // A block goes at 100 machines, or kBlockAgeMs after the previous one: an upgrade takes minutes per
        // machine, and the pane shows each result as it comes rather than a hundred machines later.
        if (++machines == kBlockSize ||
            (!block.results.isEmpty() && QDateTime::currentMSecsSinceEpoch() - lastFlushMs >= kBlockAgeMs))
            flush();
    }
    // Sends whatever remains after the last machine.
    flush();
}

} // namespace UpgradeWorker
