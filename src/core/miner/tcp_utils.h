#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

// The one way the program talks to a miner's management API: one TCP connection per command,
// the command written once without a terminator, the reply read until the miner closes.
//
// Both calls block the calling thread (a worker or a QtConcurrent task, never the UI thread)
// and keep no shared state, so any number may run at once from any threads. Every wait is cut
// into short poll slices; when `cancel` is set the call gives up and returns absent within one slice.
class TcpUtils {
public:
    // A reply larger than this is not a miner's answer (a status reply is a few kilobytes): the exchange ends as
    // no reply. Every scan worker may hold a few replies at once, so this bounds the scan's memory too.
    static constexpr qsizetype maxReplyBytes = 256 * 1024;
    // Pause between the attempts of retryTcpRequest.
    static constexpr int retryPauseMs = 1000;
    static constexpr int retryAttempts = 3;

    // The reply text with every NUL removed, or absent when there was no usable reply:
    // connect failure (logged "TCP 错误2: "), socket error after connecting (logged "TCP 错误1: ",
    // absent once the reply time-out has run out), silence until the reply time-out, a reply of
    // fewer than two characters (absent at the reply time-out), an oversized reply, or cancellation.
    static std::optional<QString> sendTcpRequest(const QString &host, int port, const QString &message,
                                                 int replyTimeoutMs, int connectTimeoutMs,
                                                 const std::atomic_bool *cancel = nullptr);

    // Up to three sendTcpRequest calls one second apart; a present reply (also an empty one) ends
    // the retries. Each attempt is logged as "第n次, 返回值: " + reply (or "null").
    static std::optional<QString> retryTcpRequest(const QString &host, int port, const QString &message,
                                                  int replyTimeoutMs, int connectTimeoutMs,
                                                  const std::atomic_bool *cancel = nullptr);

    // Pieces every exchange shares, blocking or not.
    // The text of an errno value.
    static QString errorText(int error);
    // "TCP 错误2: " lines: the connection could not be made, or the command could not be written.
    static void logConnectFailure(const QString &host, int port, const QString &error);
    // "TCP 错误1: " lines: the connection failed while the reply was read.
    static void logSocketFailure(const QString &host, int port, const QString &error);
    // The whole reply decoded once (so multi-byte characters split across segments stay intact), NULs removed;
    // absent when it holds fewer than two characters. The caller waits out its reply time-out in that case.
    static std::optional<QString> decodeReply(const QByteArray &collected);
    // The same reply kept as the miner's UTF-8 bytes (half the memory of the decoded text), under the same rules:
    // decodeReply(collected) is exactly QString::fromUtf8 of it.
    static std::optional<QByteArray> replyBytes(QByteArray collected);
};
