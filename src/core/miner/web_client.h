#pragma once

#include "miner/tcp_utils.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <memory>
#include <utility>

class QNetworkAccessManager;

// Time limits and the retry rule of the web client used to talk to the miners' web servers.
struct WebClientOptions {
    int connectTimeoutMs = 60000; // until the request starts going out
    int sendTimeoutMs = 480000;   // longest pause while the body goes out (firmware images are large)
    int receiveTimeoutMs = 60000; // longest pause while waiting for or reading the response
    int maxRetries = 3;           // re-sends after a time-out or a connection error
    int retryDelayMs = 2000;
    // The whole exchange, every attempt and pause included, ends by then as WebError::DeadlineExceeded; 0: no limit
    // beyond the time-outs above (a server that trickles a byte now and then would keep it going for ever).
    int deadlineMs = 0;
    // False: once the body went out whole the request is not sent again, whatever happens next (a firmware image is
    // not pushed a second time to a board that took it and is slow or silent about it).
    bool resendAfterSent = true;
    // A reply body larger than this is not a miner's answer: the exchange ends at the cap as WebError::TooLarge.
    qsizetype maxReplyBytes = TcpUtils::maxReplyBytes;
};

enum class WebError {
    None, // an HTTP response arrived (whatever its status)
    ConnectTimeout,
    SendTimeout,
    ReceiveTimeout,
    ConnectionError, // refused, reset, closed before answering, host not found
    Cancelled,
    TooLarge,         // the reply went past maxReplyBytes; never retried
    DeadlineExceeded, // deadlineMs ran out; never retried
    Other,            // TLS, protocol and other failures; never retried
};

struct WebRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body; // kept whole so that a retry sends the same bytes again
    // The body or the query carries a login (a password, a token made from one): the console shows neither.
    bool secret = false;
};

struct WebResponse {
    int statusCode = 0; // 0 when no HTTP response arrived
    QByteArray body;    // at most maxReplyBytes
    // Where a 3xx status points (the "Location" header, as sent); redirects are never followed.
    QByteArray location;
    QList<std::pair<QByteArray, QByteArray>> headers;
    WebError error = WebError::None;
    QString errorText;
    int retryCount = 0; // how many times the request was sent again
};

// One part of a multipart/form-data body; a part with a file name is a file.
struct MultipartPart {
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType = "application/octet-stream";
    QByteArray data;
};

struct MultipartBody {
    QByteArray contentType; // "multipart/form-data; boundary=..."
    QByteArray data;
    static MultipartBody build(const QList<MultipartPart> &parts);
};

class WebClient;

// The outcome of one request across all its attempts: `finished` is emitted once, with the
// response of the last attempt.
class WebReply : public QObject {
    Q_OBJECT
public:
    bool isFinished() const { return m_finished; }
    const WebRequest &request() const { return m_request; }
    const WebResponse &response() const { return m_response; }
    int retryCount() const { return m_retryCount; }
    // Stops the request (also a pending retry); finishes with WebError::Cancelled.
    void abort();

signals:
    void finished();
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);

private:
    friend class WebClient;
    enum class Phase { Connecting, Sending, Receiving };

    WebReply(WebClient *client, WebRequest request);
    void startAttempt();
    void enterPhase(Phase phase);
    void onAttemptFinished();
    void readChunk();
    void onDeadline();
    void finish(WebResponse response);

    WebClient *m_client;
    WebRequest m_request;
    WebResponse m_response;
    QNetworkReply *m_reply = nullptr;
    QTimer m_phaseTimer;
    QTimer m_retryTimer;
    QTimer m_deadlineTimer;
    Phase m_phase = Phase::Connecting;
    WebError m_timedOut = WebError::None; // also TooLarge and DeadlineExceeded: why the attempt was cut
    QByteArray m_body;                    // the attempt's reply so far, read in chunks
    bool m_sentWhole = false;             // the attempt's request went out completely
    bool m_aborted = false;
    bool m_finished = false;
    int m_retryCount = 0;
};

// An HTTP client with the time-outs above that sends a request again, at most `maxRetries` times and
// `retryDelayMs` apart, when it timed out or lost its connection. (A connection that the server closes
// before answering is also re-sent once by Qt's own HTTP layer within one attempt.) Web servers are peers we do not
// trust: no redirect is followed (a 3xx comes back as it is, with its location), a reply is read in small chunks
// and cut at maxReplyBytes, and deadlineMs bounds the whole exchange. It lives in the thread that made it; from a
// worker thread use sendAndWait, which runs a local event loop. The request and response dump goes to the debug
// category "rigwell.web", off unless QT_LOGGING_RULES="rigwell.web.debug=true".
class WebClient : public QObject {
    Q_OBJECT
public:
    explicit WebClient(const WebClientOptions &options = {}, QObject *parent = nullptr);
    ~WebClient() override;

    const WebClientOptions &options() const { return m_options; }
    QNetworkAccessManager *networkAccessManager() const { return m_manager; }

    // The reply belongs to the client; delete it (deleteLater) once its result was read.
    WebReply *send(const WebRequest &request);
    WebReply *get(const QUrl &url);
    WebReply *postMultipart(const QUrl &url, const QList<MultipartPart> &parts);

    // Sends and waits for the final response; setting `cancel` aborts within a fraction of a second.
    WebResponse sendAndWait(const WebRequest &request, const std::atomic_bool *cancel = nullptr);

private:
    friend class WebReply;
    WebClientOptions m_options;
    QNetworkAccessManager *m_manager;
};

// The client for the miners' web servers: connect 60 s, receive 60 s, send 480 s, three re-sends two seconds apart.
std::unique_ptr<WebClient> createWebClient();
