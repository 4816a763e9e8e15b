/*
 * Sends one text command to a miner over a plain TCP connection and returns its reply as text,
 * with optional cancellation through a shared atomic flag. sendTcpRequest builds an Exchange,
 * which connects with a non-blocking socket, writes the whole command and then reads until the
 * peer closes. Every wait goes through waitForSocket, which polls in slices of at most 50 ms and
 * checks the cancel flag between slices. retryTcpRequest repeats sendTcpRequest up to
 * retryAttempts times, with a cancellable pause between tries. Failures are logged through
 * TcpUtils and reach the caller only as an empty optional.
 */
#include "tcp_utils.h"

#include "app/logger.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Longest single wait: a cancelled call returns within about this long.
constexpr int pollSliceMs = 50;
// Size of one recv buffer. A reply can span many chunks, up to TcpUtils::maxReplyBytes in total.
constexpr qsizetype readChunkBytes = 64 * 1024;

// A null pointer means the call cannot be cancelled. The load is relaxed because only the flag
// itself is read.
bool isCancelled(const std::atomic_bool *cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

QString errorText(int error) {
    return TcpUtils::errorText(error);
}

// Owns a file descriptor and closes it on destruction, so every early return in connectSocket and
// run closes the socket. release hands the descriptor on without closing it, leaving -1, which the
// destructor skips.
class SocketHandle {
public:
    explicit SocketHandle(int fd) : m_fd(fd) {}
    ~SocketHandle() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;
    int fd() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

enum class WaitResult { Ready, TimedOut, Cancelled, Failed };

// Milliseconds left until the deadline, rounded up and clamped to 0..50. With 120 ms left poll
// waits 50; with 0.3 ms left it waits 1 rather than 0, so the loop does not spin on a zero
// timeout.
int sliceUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, pollSliceMs));
}

// Waits for `events` on the socket in short slices so that cancellation is noticed quickly.
WaitResult waitForSocket(int fd, short events, Clock::time_point deadline, const std::atomic_bool *cancel) {
    // Cancellation is checked before the time-out, so a cancelled call reports Cancelled even past
    // its deadline. A poll that returns 0, or is interrupted by a signal, loops again. Any ready
    // state, including an error or hang-up flag, counts as Ready and is sorted out by the next
    // socket call.
    for (;;) {
        if (isCancelled(cancel))
            return WaitResult::Cancelled;
        if (Clock::now() >= deadline)
            return WaitResult::TimedOut;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, sliceUntil(deadline));
        if (ready > 0)
            return WaitResult::Ready;
        if (ready < 0 && errno != EINTR)
            return WaitResult::Failed;
    }
}

// Sleeps until the deadline unless cancelled first.
void waitOut(Clock::time_point deadline, const std::atomic_bool *cancel) {
    // Lets a failing read still use its full time before the call returns, while staying
    // responsive to cancellation.
    while (!isCancelled(cancel) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(sliceUntil(deadline)));
}

// One exchange with one miner: connect, write the command, read until the miner closes.
class Exchange {
public:
    Exchange(const QString &host, int port, const std::atomic_bool *cancel)
        : m_host(host), m_port(port), m_cancel(cancel) {}

    // The connect time-out bounds only the connect. The reply time-out bounds the write and then,
    // restarted, the read, so one exchange can last up to the connect time-out plus twice the
    // reply time-out.
    std::optional<QString> run(const QString &message, int replyTimeoutMs, int connectTimeoutMs) {
        const std::optional<int> fd = connectSocket(connectTimeoutMs);
        if (!fd)
            return std::nullopt;
        SocketHandle socket(*fd);
        if (!writeMessage(socket.fd(), message.toUtf8(), replyTimeoutMs))
            return std::nullopt;
        return readReply(socket.fd(), Clock::now() + std::chrono::milliseconds(std::max(0, replyTimeoutMs)));
    }

private:
    std::nullopt_t connectFailed(const QString &error) const {
        TcpUtils::logConnectFailure(m_host, m_port, error);
        return std::nullopt;
    }

    std::nullopt_t socketFailed(const QString &error) const {
        TcpUtils::logSocketFailure(m_host, m_port, error);
        return std::nullopt;
    }

    std::optional<int> connectSocket(int connectTimeoutMs) const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port is checked before the host. The host must be a dotted IPv4 literal, because
        // inet_pton does no name lookup.
        if (m_port < 1 || m_port > 65535)
            return connectFailed(QStringLiteral("Invalid port"));
        address.sin_port = htons(quint16(m_port));
        if (::inet_pton(AF_INET, m_host.toLatin1().constData(), &address.sin_addr) != 1)
            return connectFailed(QStringLiteral("Invalid IPv4 address"));

        // Non-blocking, so connect returns EINPROGRESS and the wait can be sliced and cancelled.
        // CLOEXEC keeps the descriptor out of child processes.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return connectFailed(errorText(errno));
        SocketHandle socket(fd);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            if (errno != EINPROGRESS)
                return connectFailed(errorText(errno));
            const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, connectTimeoutMs));
            switch (waitForSocket(fd, POLLOUT, deadline, m_cancel)) {
            case WaitResult::Cancelled:
                // A cancelled connect returns without logging a failure.
                return std::nullopt;
            case WaitResult::TimedOut:
                return connectFailed(QStringLiteral("Connection timed out after %1 ms").arg(connectTimeoutMs));
            case WaitResult::Failed:
                return connectFailed(errorText(errno));
            case WaitResult::Ready:
                break;
            }
            // POLLOUT only says the connection attempt has finished. SO_ERROR tells success (0)
            // from a refused or unreachable peer.
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
            if (error != 0)
                return connectFailed(errorText(error));
        }
        // Hands the open descriptor to run, which wraps it in its own SocketHandle.
        return socket.release();
    }

    // Writes the whole command once; a peer that will not take it within the reply time-out fails.
    bool writeMessage(int fd, const QByteArray &bytes, int replyTimeoutMs) const {
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, replyTimeoutMs));
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE, which would
            // end the process. Partial sends advance sent and loop; EAGAIN waits for POLLOUT under
            // the same deadline.
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                connectFailed(errorText(errno));
                return false;
            }
            switch (waitForSocket(fd, POLLOUT, deadline, m_cancel)) {
            case WaitResult::Cancelled:
                return false;
            case WaitResult::TimedOut:
                connectFailed(QStringLiteral("Write timed out after %1 ms").arg(replyTimeoutMs));
                return false;
            case WaitResult::Failed:
                connectFailed(errorText(errno));
                return false;
            case WaitResult::Ready:
                break;
            }
        }
        return true;
    }

    std::optional<QString> readReply(int fd, Clock::time_point deadline) const {
        QByteArray collected;
        // One buffer is reused for every recv, and only the received bytes are copied into
        // collected.
        QByteArray chunk(readChunkBytes, Qt::Uninitialized);
        for (;;) {
            switch (waitForSocket(fd, POLLIN, deadline, m_cancel)) {
            case WaitResult::Cancelled:
            case WaitResult::TimedOut:
                return std::nullopt;
            case WaitResult::Failed:
                socketFailed(errorText(errno));
                waitOut(deadline, m_cancel);
                return std::nullopt;
            case WaitResult::Ready:
                break;
            }
            const ssize_t n = ::recv(fd, chunk.data(), size_t(chunk.size()), 0);
            if (n > 0) {
                // The limit is checked before appending, so a reply of exactly maxReplyBytes is
                // kept, while one byte more discards everything received.
                if (collected.size() + n > TcpUtils::maxReplyBytes) {
                    return socketFailed(
                        QStringLiteral("Reply larger than %1 bytes, discarded").arg(TcpUtils::maxReplyBytes));
                }
                collected.append(chunk.constData(), n);
                continue;
            }
            // EAGAIN after a Ready result loops back to poll again instead of failing.
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n < 0) {
                socketFailed(errorText(errno));
                waitOut(deadline, m_cancel);
                return std::nullopt;
            }
            // The miner closed its side: that is the end of the reply.
            std::optional<QString> text = TcpUtils::decodeReply(collected);
            if (!text)
                waitOut(deadline, m_cancel);
            return text;
        }
    }

    QString m_host;
    int m_port;
    const std::atomic_bool *m_cancel;
};

} // namespace

// The result is used directly as a text pointer, which is the GNU strerror_r form; it may point
// into buffer or to a fixed message.
QString TcpUtils::errorText(int error) {
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

void TcpUtils::logConnectFailure(const QString &host, int port, const QString &error) {
    Logger::log(QStringLiteral("TCP 错误2: ") + error +
                QStringLiteral(", address = %1, port = %2").arg(host).arg(port));
}

void TcpUtils::logSocketFailure(const QString &host, int port, const QString &error) {
    Logger::log(QStringLiteral("TCP 错误1: ") + error +
                QStringLiteral(", address = %1, port = %2").arg(host).arg(port));
}

std::optional<QString> TcpUtils::decodeReply(const QByteArray &collected) {
    std::optional<QByteArray> bytes = replyBytes(collected);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

// Takes collected by value so it can drop bytes and shrink it. Example: "ab\0" is 3 bytes, which
// decode to 3 characters, so it passes and becomes "ab". A single three-byte UTF-8 character
// decodes to 1 character and is refused.
std::optional<QByteArray> TcpUtils::replyBytes(QByteArray collected) {
    // Eight bytes always hold at least two characters; a shorter reply is counted in decoded characters.
    constexpr qsizetype kSureLength = 8;
    if (collected.size() < 2 || (collected.size() < kSureLength && QString::fromUtf8(collected).size() < 2))
        return std::nullopt;
    collected.removeIf([](char byte) { return byte == '\0'; }); // a NUL byte is only ever the NUL character
    collected.squeeze(); // replies are kept a while: without the room the reads grew into
    return collected;
}

// A flag that is already set returns before any socket is opened.
std::optional<QString> TcpUtils::sendTcpRequest(const QString &host, int port, const QString &message,
                                                int replyTimeoutMs, int connectTimeoutMs,
                                                const std::atomic_bool *cancel) {
    if (isCancelled(cancel))
        return std::nullopt;
    return Exchange(host, port, cancel).run(message, replyTimeoutMs, connectTimeoutMs);
}

std::optional<QString> TcpUtils::retryTcpRequest(const QString &host, int port, const QString &message,
                                                 int replyTimeoutMs, int connectTimeoutMs,
                                                 const std::atomic_bool *cancel) {
    // Each attempt is a full exchange. No reply, whether from failure, time-out or cancellation,
    // leads to the pause and the next attempt, except after the last one. An exception from an
    // attempt is logged and treated like no reply.
    for (int attempt = 1; attempt <= retryAttempts; ++attempt) {
        if (isCancelled(cancel))
            return std::nullopt;
        try {
            const std::optional<QString> reply =
                sendTcpRequest(host, port, message, replyTimeoutMs, connectTimeoutMs, cancel);
            Logger::log(QStringLiteral("第%1次, 返回值: ").arg(attempt) + reply.value_or(QStringLiteral("null")));
            if (reply)
                return reply;
        } catch (const std::exception &error) {
            Logger::log(QStringLiteral("第%1次尝试失败: ").arg(attempt) + QString::fromUtf8(error.what()));
        }
        if (attempt < retryAttempts)
            waitOut(Clock::now() + std::chrono::milliseconds(retryPauseMs), cancel);
    }
    // A cancellation during the last attempt returns without the final failure log.
    if (isCancelled(cancel))
        return std::nullopt;
    Logger::log(QStringLiteral("重试[ %1 ]次后仍然失败").arg(retryAttempts));
    return std::nullopt;
}
