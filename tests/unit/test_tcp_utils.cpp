/*
 * Tests the TcpUtils request functions against a local FaultServer whose handler decides how the
 * fake miner answers. It may reply whole, in pieces, not at all, with a reset, with too much, or
 * with bytes that are not valid UTF-8. Each test times the call, checks the returned optional and
 * counts, through LogWatch, the log lines written meanwhile. replyBytes is checked alone to pin
 * down how short replies, NULs and invalid UTF-8 are treated. Retry tests use a closed port or a
 * server to check attempt counts, pauses and the cancel flag.
 */
#include "miner/tcp_utils.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The timing assertions below are stated relative to these two time-outs.
constexpr int replyTimeoutMs = 400;
constexpr int connectTimeoutMs = 400;

// A miner that misbehaves on purpose: a listening socket on 127.0.0.1 served by one thread,
// which reads each command and then runs the test's handler on the connection.
class FaultServer {
public:
    using Handler = std::function<void(int fd, const std::atomic_bool &stop)>;

    explicit FaultServer(Handler handler) : m_handler(std::move(handler)) {
        // The zeroed address leaves port 0, so the kernel picks a free port, which getsockname
        // reads back.
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listenFd, 64);
        socklen_t length = sizeof address;
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length);
        // The kernel-chosen port, converted to host byte order.
        m_port = ntohs(address.sin_port);
        // The serving thread starts only after the socket is listening.
        m_thread = std::thread([this] { serve(); });
    }

    // Setting stop ends the serve loop within one 20 ms poll and lets any holdOpen handler return.
    // The join must finish before the listening socket that thread polls is closed.
    ~FaultServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listenFd);
    }

    int port() const { return m_port; }
    // Returns a copy taken under the lock, since the serving thread appends while tests read.
    QList<QByteArray> commands() const {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

    // Sends until every byte is out or the peer is gone. MSG_NOSIGNAL keeps a closed peer from
    // raising SIGPIPE, and an error simply ends the loop.
    static void sendAll(int fd, const QByteArray &bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    // Keeps the connection open without replying until the server is destroyed.
    static void holdOpen(const std::atomic_bool &stop) {
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

private:
    // Serves connections one at a time: accept, read the command, record it, run the handler,
    // close. The close tells the client the reply is complete. The 20 ms poll lets the loop notice
    // stop.
    void serve() {
        while (!m_stop) {
            pollfd entry{m_listenFd, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            const QByteArray command = readCommand(fd);
            {
                std::lock_guard lock(m_mutex);
                m_commands << command;
            }
            m_handler(fd, m_stop);
            ::close(fd);
        }
    }

    // The command has no terminator: it ends when the client has been quiet for a moment.
    static QByteArray readCommand(int fd) {
        QByteArray command;
        char buffer[4096];
        // Once the first bytes arrive, five quiet 10 ms polls in a row (about 50 ms) end the
        // command. Before any byte arrives, it waits with no limit for data, EOF or an error.
        for (int idle = 0; idle < 5;) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 10) <= 0) {
                if (!command.isEmpty())
                    ++idle;
                continue;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // EOF or an error ends the command with whatever was read.
            if (n <= 0)
                break;
            command.append(buffer, n);
            idle = 0;
        }
        return command;
    }

    Handler m_handler;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic_bool m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_commands;
};

// A port on 127.0.0.1 with nobody listening.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The log lines written since the mark was taken.
class LogWatch {
public:
    // The mark is the log's size now, or 0 when the file does not exist yet.
    LogWatch() : m_start(QFile("log_file1.txt").size()) {}
    QStringList lines() const {
        QFile file("log_file1.txt");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Reads only what was appended after the mark.
        file.seek(m_start);
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int count(const QString &needle) const { return int(lines().filter(needle).size()); }

private:
    qint64 m_start;
};

// Uses the 400 ms time-outs; a null cancel pointer makes the call uncancellable.
std::optional<QString> ask(int port, const QString &command = QStringLiteral("estats"),
                           const std::atomic_bool *cancel = nullptr) {
    return TcpUtils::sendTcpRequest(QStringLiteral("127.0.0.1"), port, command, replyTimeoutMs, connectTimeoutMs,
                                    cancel);
}

} // namespace

class TestTcpUtils : public QObject {
    Q_OBJECT
private slots:
    void replyReturnsAsSoonAsTheMinerCloses() {
        FaultServer server([](int fd, const std::atomic_bool &) { FaultServer::sendAll(fd, "STATUS=S"); });
        QElapsedTimer clock;
        clock.start();
        // Time-outs of 5 s against a 1 s limit show the call ends on the server's close, not on a
        // time-out.
        const auto reply = TcpUtils::sendTcpRequest("127.0.0.1", server.port(), "estats", 5000, 5000);
        QCOMPARE(reply, std::optional<QString>("STATUS=S"));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // Written once, as is: no line feed, no terminator.
        QCOMPARE(server.commands(), QList<QByteArray>{"estats"});
    }

    void replyInManySegmentsArrivesWholeAndInOrder() {
        QByteArray expected;
        for (int i = 0; i < 40; ++i)
            expected += "segment" + QByteArray::number(i) + ";";
        FaultServer server([](int fd, const std::atomic_bool &) {
            for (int i = 0; i < 40; ++i) {
                FaultServer::sendAll(fd, "segment" + QByteArray::number(i) + ";");
                // The 2 ms pauses make the 40 pieces likely to arrive in separate reads.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        QCOMPARE(ask(server.port()), std::optional<QString>(QString::fromLatin1(expected)));
    }

    void shortAndEmptyReplies_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("NULs inside and at the end are removed")
            << QByteArray("STATUS=S\0,When=1\0", 18) << true << "STATUS=S,When=1";
        QTest::newRow("two NULs give the empty text") << QByteArray("\0\0", 2) << true << "";
        QTest::newRow("one character is no reply") << QByteArray("x") << false << "";
        QTest::newRow("closing without a byte is no reply") << QByteArray() << false << "";
    }

    void shortAndEmptyReplies() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        FaultServer server([sent](int fd, const std::atomic_bool &) { FaultServer::sendAll(fd, sent); });
        QElapsedTimer clock;
        clock.start();
        const auto reply = ask(server.port());
        QCOMPARE(reply.has_value(), present);
        if (present) {
            QCOMPARE(*reply, expected);
            // A present reply comes back before the time-out because the server closes right after
            // sending.
            QVERIFY(clock.elapsed() < replyTimeoutMs);
        } else {
            // Too short a reply costs the full reply time-out.
            QVERIFY2(clock.elapsed() >= replyTimeoutMs - 20, qPrintable(QString::number(clock.elapsed())));
        }
    }

    // The scan keeps replies as bytes; "fewer than two characters" still counts characters, not bytes.
    void replyBytesCountCharactersNotBytes_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected");
        // A two-byte character counts as one, so it is absent. A three-byte character plus a NUL
        // counts two. A character outside the BMP counts as two UTF-16 units. Each invalid byte
        // becomes a replacement character and counts.
        QTest::newRow("one two-byte character") << QByteArray("\xc3\xa9") << false << "";
        QTest::newRow("one three-byte character and a NUL") << QByteArray("\xe6\x9c\xaa\0", 4) << true << "未";
        QTest::newRow("one character outside the BMP is two") << QByteArray("\xf0\x9f\x98\x80") << true << "😀";
        QTest::newRow("two characters") << QByteArray("ok") << true << "ok";
        QTest::newRow("two invalid bytes") << QByteArray("\xff\xfe") << true << "\ufffd\ufffd";
        QTest::newRow("NULs anywhere") << QByteArray("\0a\0b\0c\0d\0", 9) << true << "abcd";
    }

    void replyBytesCountCharactersNotBytes() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        const std::optional<QByteArray> bytes = TcpUtils::replyBytes(sent);
        QCOMPARE(bytes.has_value(), present);
        if (present)
            QCOMPARE(QString::fromUtf8(*bytes), expected);
    }

    void refusedConnectionIsAbsentAtOnceWithOneLogLine() {
        LogWatch log;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ask(closedPort()), std::nullopt);
        // A refusal must come back at once, not after either time-out.
        QVERIFY(clock.elapsed() < 200);
        // A refusal is logged exactly once, with the line tagged 2 and none tagged 1.
        QCOMPARE(log.count("TCP 错误2: "), 1);
        QCOMPARE(log.count("TCP 错误1: "), 0);
    }

    void silentMinerIsAbsentAtTheReplyTimeout() {
        FaultServer server([](int, const std::atomic_bool &stop) { FaultServer::holdOpen(stop); });
        LogWatch log;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ask(server.port()), std::nullopt);
        // The call ends close to the reply time-out, no earlier than 20 ms before it and within
        // 300 ms after it. No log line is written, so silence is not reported as an error.
        QVERIFY2(clock.elapsed() >= replyTimeoutMs - 20 && clock.elapsed() < replyTimeoutMs + 300,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY(log.lines().isEmpty());
    }

    void resetAfterConnectingIsLoggedAndCostsTheReplyTimeout() {
        FaultServer server([](int fd, const std::atomic_bool &) {
            const linger reset{1, 0}; // close with RST instead of FIN
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        });
        LogWatch log;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ask(server.port()), std::nullopt);
        QVERIFY2(clock.elapsed() >= replyTimeoutMs - 20, qPrintable(QString::number(clock.elapsed())));
        // A reset after connecting costs the full reply time-out and is logged once, tagged 1
        // only.
        QCOMPARE(log.count("TCP 错误1: "), 1);
        QCOMPARE(log.count("TCP 错误2: "), 0);
    }

    void cancelFlagEndsTheWaitPromptly() {
        FaultServer server([](int, const std::atomic_bool &stop) { FaultServer::holdOpen(stop); });
        std::atomic_bool cancel{false};
        // The flag is raised after 100 ms. With 10 s time-outs, ending under 300 ms shows the wait
        // checks the flag.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            cancel = true;
        });
        QElapsedTimer clock;
        clock.start();
        const auto reply = TcpUtils::sendTcpRequest("127.0.0.1", server.port(), "estats", 10000, 10000, &cancel);
        const qint64 elapsed = clock.elapsed();
        canceller.join();
        QCOMPARE(reply, std::nullopt);
        QVERIFY2(elapsed < 300, qPrintable(QString::number(elapsed)));
    }

    void oversizedReplyIsDroppedWithALogLine() {
        FaultServer server([](int fd, const std::atomic_bool &) {
            // One byte over maxReplyBytes: the reply is dropped, and one log line names the limit.
            FaultServer::sendAll(fd, QByteArray(TcpUtils::maxReplyBytes + 1, 'a'));
        });
        LogWatch log;
        QCOMPARE(TcpUtils::sendTcpRequest("127.0.0.1", server.port(), "estats", 5000, 5000), std::nullopt);
        QCOMPARE(log.count(QString::number(TcpUtils::maxReplyBytes)), 1);
    }

    void invalidUtf8BecomesReplacementCharacters() {
        // "温" is E6 B8 A9; its bytes arrive in two segments and must still decode as one character.
        FaultServer server([](int fd, const std::atomic_bool &) {
            FaultServer::sendAll(fd, "ok\xff|\xe6");
            // The pause makes the rest of the character arrive in a later read.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            FaultServer::sendAll(fd, "\xb8\xa9");
        });
        QCOMPARE(ask(server.port()), std::optional<QString>(QStringLiteral("ok\uFFFD|温")));
    }

    void concurrentCallsEachGetTheirOwnReply() {
        FaultServer server([](int fd, const std::atomic_bool &) { FaultServer::sendAll(fd, "reply"); });
        // The server answers every command the same; what matters is that no call sees another's state.
        std::vector<std::thread> threads;
        std::atomic_int answered{0};
        // The server handles connections one after another, so the eight calls queue in its listen
        // backlog of 64. The 3 s time-outs leave room for that queue.
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] {
                if (TcpUtils::sendTcpRequest("127.0.0.1", server.port(), "estats", 3000, 3000) == "reply")
                    ++answered;
            });
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(answered.load(), 8);
    }

    void retryGivesUpAfterThreeAttemptsOneSecondApart() {
        LogWatch log;
        QElapsedTimer clock;
        clock.start();
        // The closed port refuses every attempt. Three attempts have two pauses between them, so
        // at least twice retryPauseMs passes. There is one log line per attempt, numbered 1 to 3,
        // and one give-up line after the third.
        QCOMPARE(TcpUtils::retryTcpRequest("127.0.0.1", closedPort(), "ascset|0,reboot,1", 300, 300), std::nullopt);
        QVERIFY2(clock.elapsed() >= 2 * TcpUtils::retryPauseMs - 20, qPrintable(QString::number(clock.elapsed())));
        const QStringList lines = log.lines();
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(lines.filter(QStringLiteral("第%1次, 返回值: null").arg(n)).size(), 1);
        QCOMPARE(lines.filter("重试[ 3 ]次后仍然失败").size(), 1);
    }

    void retryStopsAtTheFirstReplyEvenAnEmptyOne() {
        // Two NULs give the empty string, which still counts as a reply, so retrying stops after
        // the first attempt: one command seen, one attempt line logged.
        FaultServer server([](int fd, const std::atomic_bool &) { FaultServer::sendAll(fd, QByteArray("\0\0", 2)); });
        LogWatch log;
        QCOMPARE(TcpUtils::retryTcpRequest("127.0.0.1", server.port(), "estats", 1000, 1000),
                 std::optional<QString>(""));
        QCOMPARE(server.commands().size(), 1);
        QCOMPARE(log.count("次, 返回值: "), 1);
    }

    void retryPauseHonoursTheCancelFlag() {
        std::atomic_bool cancel{false};
        // The flag rises at 150 ms, during the pause after the first refused attempt. Ending under
        // 400 ms shows the pause is cut short rather than run to its end.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            cancel = true;
        });
        QElapsedTimer clock;
        clock.start();
        const auto reply = TcpUtils::retryTcpRequest("127.0.0.1", closedPort(), "estats", 300, 300, &cancel);
        const qint64 elapsed = clock.elapsed();
        canceller.join();
        QCOMPARE(reply, std::nullopt);
        QVERIFY2(elapsed < 400, qPrintable(QString::number(elapsed)));
    }
};

RIGWELL_TEST_MAIN(TestTcpUtils)
#include "test_tcp_utils.moc"
