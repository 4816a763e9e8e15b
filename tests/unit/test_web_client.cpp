/*
 * Drives WebClient against HttpResponder, a local QTcpServer whose behaviour each test sets
 * through public fields: drop the first connections, never answer, answer with a chosen status and
 * headers, or stream a body that never ends. Tests shorten the client's time-outs with
 * quickOptions, block on the asynchronous reply with waitFor, then check the error kind, status,
 * retry count and what the server recorded. Together they pin the retry policy, HTTP errors and
 * redirects being returned as they are, the reply size cap, the overall deadline, resend control,
 * cancelling from a worker thread, and the escaped debug dump.
 */
#include "miner/web_client.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

// A tiny HTTP server on 127.0.0.1 that drops its first connections, or never answers at all.
class HttpResponder : public QObject {
public:
    // Connections numbered up to this value are aborted as soon as they are accepted, before any
    // request is read.
    int dropFirst = 0;
    // When set, each full request is recorded but never answered, and its socket stays open.
    bool silent = false;
    // After the head the body never ends: written as fast as the client reads, or a byte every 20 ms.
    enum class Endless { No, Flood, Trickle } endless = Endless::No;
    qint64 written = 0; // body bytes of an endless answer that went out
    int status = 200;
    QByteArray body = "Upload success";
    QByteArray extraHeaders;    // whole lines, each ending in CRLF
    QList<QByteArray> requests; // one entry per connection that was answered or left hanging
    // Counts every accepted connection, including dropped ones, while requests only grows for
    // connections that were read.
    int connections = 0;

    HttpResponder() {
        // Port 0 lets the system pick a free port; url() reads it back with serverPort.
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Several connections can be pending for one signal, so the loop drains them all.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                if (connections <= dropFirst) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                // Accepted sockets are children of the server, so any left open are destroyed
                // along with the responder.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &path = QStringLiteral("/upload")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    void onData(QTcpSocket *socket) {
        // A request can arrive over several readyRead calls, so each socket collects its bytes
        // here until the request is complete.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        // Header names match regardless of case; mid(15) skips the 15 characters of
        // "content-length:", and trimmed also drops the '\r' left by splitting on '\n'. Without
        // the header the length stays 0, so a GET is complete once the blank line arrives.
        for (const QByteArray &line : buffer.left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The request is complete only once the header, its 4-byte blank line and length body
        // bytes are all in.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        // The request is recorded before the silent check, so silent servers still count attempts.
        requests << buffer;
        m_buffers.remove(socket);
        if (silent)
            return;
        if (endless != Endless::No) {
            // The head has neither Content-Length nor chunking, so the client can only find the
            // end by the close, which never comes.
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
            if (endless == Endless::Flood) {
                const auto more = [this, socket] {
                    // At most 256 KiB is kept queued. A new 64 KiB block goes out only below that
                    // mark, and each bytesWritten refills it, so the flood runs at the client's
                    // reading pace.
                    if (socket->bytesToWrite() < 256 * 1024)
                        written += socket->write(QByteArray(64 * 1024, ' '));
                };
                connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
            } else {
                // The timer is parented to the socket, so it stops when the socket is deleted.
                auto *timer = new QTimer(socket);
                connect(timer, &QTimer::timeout, socket, [this, socket] { written += socket->write(" "); });
                timer->start(20);
            }
            return;
        }
        // The reason phrase is a bare X, so the client must judge the reply by its status code
        // alone.
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body);
        // disconnectFromHost closes only after the queued reply has been written.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// maxRetries is left at its default. With a 300 ms receive time-out and a 100 ms retry delay, four
// silent attempts take at least 4 × 300 + 3 × 100 = 1500 ms.
WebClientOptions quickOptions() {
    WebClientOptions options;
    options.connectTimeoutMs = 1000;
    options.sendTimeoutMs = 1000;
    options.receiveTimeoutMs = 300;
    options.retryDelayMs = 100;
    return options;
}

WebResponse waitFor(WebReply *reply) {
    // A reply that never finishes shows as WebError::None with no status, which the callers' checks catch.
    if (!reply->isFinished() && !QTest::qWaitFor([reply] { return reply->isFinished(); }, 20000))
        qWarning("the reply did not finish within 20 s");
    // The response is copied out before the reply is scheduled for deletion.
    WebResponse response = reply->response();
    reply->deleteLater();
    return response;
}

} // namespace

class TestWebClient : public QObject {
    Q_OBJECT
private slots:
    void defaultsOfTheFactory() {
        const std::unique_ptr<WebClient> client = createWebClient();
        QCOMPARE(client->options().connectTimeoutMs, 60000);
        QCOMPARE(client->options().receiveTimeoutMs, 60000);
        QCOMPARE(client->options().sendTimeoutMs, 480000);
        QCOMPARE(client->options().maxRetries, 3);
        QCOMPARE(client->options().retryDelayMs, 2000);
    }

    // The server aborts two connections and answers the third. The retry range allows for Qt
    // re-sending on its own, and requests holds 1 because dropped connections are never read.
    void droppedConnectionsAreRetriedAndTheLastResponseDelivered() {
        HttpResponder server;
        server.dropFirst = 2;
        WebClient client(quickOptions());
        const WebResponse response = waitFor(client.get(server.url()));
        QCOMPARE(response.error, WebError::None);
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.body, QByteArray("Upload success"));
        QVERIFY(response.retryCount >= 1 && response.retryCount <= 3);
        QCOMPARE(server.requests.size(), 1);
    }

    void multipartUploadIsSentWholeAgainOnRetry() {
        HttpResponder server;
        server.dropFirst = 2; // Qt itself re-sends once on a connection closed before any answer
        WebClient client(quickOptions());
        // The whole image must appear in the single recorded request, which shows that a retry
        // sends the body again in full.
        const QByteArray image(200000, '\x5a');
        const WebResponse response =
            waitFor(client.postMultipart(server.url(), {{"file", "fw.bmu", "application/octet-stream", image}}));
        QCOMPARE(response.statusCode, 200);
        QVERIFY(response.retryCount >= 1);
        QCOMPARE(server.requests.size(), 1);
        const QByteArray request = server.requests.first();
        QVERIFY(request.startsWith("POST /upload HTTP/1.1"));
        QVERIFY(request.contains("Content-Type: multipart/form-data; boundary="));
        QVERIFY(request.contains("Content-Disposition: form-data; name=\"file\"; filename=\"fw.bmu\""));
        QVERIFY(request.contains(image));
    }

    // A silent server makes each of the four attempts wait out the full receive time-out before
    // the ReceiveTimeout error is reported.
    void timeoutsAreRetriedThreeTimesThenReported() {
        HttpResponder server;
        server.silent = true;
        WebClient client(quickOptions());
        QElapsedTimer clock;
        clock.start();
        const WebResponse response = waitFor(client.get(server.url()));
        QCOMPARE(response.error, WebError::ReceiveTimeout);
        QCOMPARE(response.retryCount, 3);
        QCOMPARE(server.requests.size(), 4); // sent at most four times
        QVERIFY(clock.elapsed() >= 4 * 300 + 3 * 100);
    }

    void httpErrorStatusIsNotRetried() {
        HttpResponder server;
        server.status = 500;
        server.body = "broken";
        WebClient client(quickOptions());
        const WebResponse response = waitFor(client.get(server.url()));
        QCOMPARE(response.error, WebError::None);
        QCOMPARE(response.statusCode, 500);
        QCOMPARE(response.body, QByteArray("broken"));
        QCOMPARE(response.retryCount, 0);
        // A single connection shows that the 500 answer was not tried again.
        QCOMPARE(server.connections, 1);
    }

    void refusedConnectionEndsAsAConnectionError() {
        // The probe frees its port when the inner scope ends, so nothing listens there and each
        // attempt is refused.
        quint16 port = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
            port = probe.serverPort();
        }
        WebClient client(quickOptions());
        const WebResponse response = waitFor(client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
        QCOMPARE(response.error, WebError::ConnectionError);
        QCOMPARE(response.retryCount, 3);
        QCOMPARE(response.statusCode, 0);
    }

    // An answer that never ends is read in chunks and cut at the cap: a failure, not sent again, and the reply
    // never holds more than the cap however much the server pushed.
    void endlessReplyEndsAtTheCap() {
        HttpResponder server;
        server.endless = HttpResponder::Endless::Flood;
        server.body = "Upgrade ok(1)\n";
        WebClientOptions options = quickOptions();
        // The receive time-out is raised so that the cap, 300 × 1024 = 307200 bytes, is reached
        // before any time-out can end the read.
        options.receiveTimeoutMs = 5000;
        options.maxReplyBytes = 300 * 1024;
        WebClient client(options);
        const WebResponse response = waitFor(client.get(server.url()));
        QCOMPARE(response.error, WebError::TooLarge);
        QCOMPARE(response.body.size(), options.maxReplyBytes);
        QVERIFY(response.errorText.contains(QStringLiteral("larger than 307200 bytes")));
        QCOMPARE(response.retryCount, 0);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.written > options.maxReplyBytes);

        // The client goes on serving the next request.
        HttpResponder next;
        // A fresh responder on a new port checks that the capped request left the client usable.
        QCOMPARE(waitFor(client.get(next.url())).statusCode, 200);
    }

    void theDefaultCapIsTheApiReplyCap() { QCOMPARE(WebClientOptions{}.maxReplyBytes, TcpUtils::maxReplyBytes); }

    // A redirect comes back as the answer, with where it points; the other host never hears of the request.
    void redirectsAreNotFollowed_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("302") << 302;
        QTest::newRow("307") << 307;
    }
    void redirectsAreNotFollowed() {
        QFETCH(int, status);
        // elsewhere only exists to be the redirect target; its connection count must stay 0.
        HttpResponder elsewhere;
        HttpResponder server;
        server.status = status;
        const QByteArray target = elsewhere.url().toString().toLatin1();
        server.extraHeaders = "Location: " + target + "\r\n";
        WebClient client(quickOptions());
        const WebResponse response =
            waitFor(client.postMultipart(server.url(), {{"file", "fw.bmu", "application/octet-stream", "image"}}));
        QCOMPARE(response.error, WebError::None);
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.location, target);
        QCOMPARE(elsewhere.connections, 0);
    }

    // A server that sends a byte now and then never lets the receive time-out run out: the deadline ends it.
    void theDeadlineEndsATrickle() {
        // A byte every 20 ms keeps resetting the 300 ms receive time-out, so only the 800 ms
        // deadline, shown as 0.8 s, ends the request.
        HttpResponder server;
        server.endless = HttpResponder::Endless::Trickle;
        WebClientOptions options = quickOptions();
        options.deadlineMs = 800;
        WebClient client(options);
        const WebResponse response = waitFor(client.get(server.url()));
        QCOMPARE(response.error, WebError::DeadlineExceeded);
        QCOMPARE(response.errorText, QStringLiteral("no complete answer within 0.8 s"));
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.written > 0);
    }

    // The deadline also holds between attempts, and no attempt starts after it.
    void theDeadlineBoundsTheRetries() {
        // The first attempt times out near 200 ms and the 400 ms wait puts the second near 600 ms.
        // The 700 ms deadline falls inside that second attempt, short of the four attempts the
        // retries would allow.
        HttpResponder server;
        server.silent = true;
        WebClientOptions options = quickOptions();
        options.receiveTimeoutMs = 200;
        options.retryDelayMs = 400;
        options.deadlineMs = 700;
        WebClient client(options);
        const WebResponse response = waitFor(client.get(server.url()));
        QCOMPARE(response.error, WebError::DeadlineExceeded);
        QVERIFY(server.requests.size() < 4);
    }

    // An upload that went out whole is not sent again when the server then stays silent.
    void noResendOnceTheBodyWentOut() {
        HttpResponder server;
        server.silent = true;
        WebClientOptions options = quickOptions();
        // With resendAfterSent off, a receive time-out after the body went out is reported without
        // a retry.
        options.resendAfterSent = false;
        WebClient client(options);
        const WebResponse response =
            waitFor(client.postMultipart(server.url(), {{"file", "fw.bmu", "application/octet-stream", "image"}}));
        QCOMPARE(response.error, WebError::ReceiveTimeout);
        QCOMPARE(response.retryCount, 0);
        QCOMPARE(server.requests.size(), 1);
    }

    // The request and response dump is a debug category, off by default; turned on, a server's line breaks stay
    // escaped on the dump's line.
    void theDumpIsOffByDefaultAndEscaped() {
        // A captureless lambda is needed to convert to QtMessageHandler, so the collected lines
        // live in a static list instead of a capture.
        static QStringList printed;
        printed.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
                // Only messages of the rigwell.web category are kept.
                if (QByteArray(context.category) == "rigwell.web")
                    printed << text;
            });
        HttpResponder server;
        server.body = "ok\r\nForged line";
        WebClient client(quickOptions());
        waitFor(client.get(server.url()));
        const QStringList byDefault = printed;
        // Debug output is switched on for the second request only; the empty rules set afterwards
        // drop that override again.
        QLoggingCategory::setFilterRules(QStringLiteral("rigwell.web.debug=true"));
        waitFor(client.get(server.url()));
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QCOMPARE(byDefault, QStringList());
        const QString dump = printed.join(QLatin1Char('|'));
        // The body's CR LF must appear as escaped backslash sequences, so the server's text cannot
        // start a new log line.
        QVERIFY2(dump.contains(QStringLiteral("ok\\r\\nForged line")), qPrintable(dump));
        QVERIFY(!dump.contains(QStringLiteral("\nForged")));
    }

    void sendAndWaitFromAWorkerThreadHonoursCancel() {
        HttpResponder server;
        server.silent = true;
        const QUrl url = server.url();
        std::atomic_bool cancel{false};
        std::atomic_bool done{false};
        WebResponse response;
        qint64 elapsed = 0;
        std::thread worker([&] {
            // With the default 60 s receive time-out, only the cancel flag can end the request
            // within the 5 s the test allows.
            WebClient client; // lives in the worker thread, with the long default time-outs
            QElapsedTimer clock;
            clock.start();
            WebRequest request;
            request.url = url;
            // sendAndWait blocks this thread until the request ends, checking the cancel flag
            // while it waits.
            response = client.sendAndWait(request, &cancel);
            elapsed = clock.elapsed();
            done = true;
        });
        // The QTRY macros run the main thread's event loop, which the server needs in order to
        // accept and record the request. Waiting for that record makes sure the cancel hits a
        // request already in flight.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 5000);
        cancel = true;
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
        worker.join();
        QCOMPARE(response.error, WebError::Cancelled);
        QVERIFY(elapsed < 5000);
    }
};

RIGWELL_TEST_MAIN(TestWebClient)
#include "test_web_client.moc"
