/*
 * An HTTP client on QNetworkAccessManager that wraps each request in a WebReply, which runs one
 * attempt after another until it has a final WebResponse. send creates the reply, starts its
 * deadline timer and starts its first attempt. startAttempt issues the Qt request and arms a phase
 * timer, which enterPhase restarts on each sign of progress; readChunk collects the body under the
 * size cap. onAttemptFinished turns the attempt's outcome into a WebError, then either schedules
 * another attempt on the retry timer or calls finish. sendAndWait runs all of this inside a local
 * event loop for worker threads.
 */
#include "web_client.h"

#include "app/control_text.h"
#include "app/thread_guard.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRandomGenerator>

// The request and response dump: a debugging aid, off by default (it would put web servers' words on stderr).
Q_LOGGING_CATEGORY(webClientLog, "rigwell.web", QtWarningMsg)

namespace {

// How often sendAndWait checks the cancel flag: once the flag is set, the request is aborted
// within about this many milliseconds.
constexpr int cancelPollMs = 50;
// The most body bytes shown in a preview; a longer body gets its total size appended.
constexpr qsizetype bodyPreviewBytes = 512;
// What Qt's HTTP layer may hold for us before it stops reading the socket: the reply comes in chunks of this.
constexpr qint64 readChunkBytes = 64 * 1024;

// Bodies go to the console only as a short preview: firmware images are megabytes of binary.
QByteArray preview(const QByteArray &body) {
    if (body.isEmpty())
        return "<empty>";
    const QByteArray head = body.left(bodyPreviewBytes);
    bool printable = true;
    // A control byte other than tab through carriage return (0x09–0x0d) marks the body as binary,
    // and then only its size is shown.
    for (char c : head)
        if (static_cast<unsigned char>(c) < 0x09 || (static_cast<unsigned char>(c) > 0x0d && c < 0x20))
            printable = false;
    if (!printable)
        return "<" + QByteArray::number(body.size()) + " bytes>";
    // A server's line breaks and escapes stay on the dump's own line.
    const QByteArray shown = ControlText::escaped(QString::fromUtf8(head)).toUtf8();
    // Example: a 2000-byte text body shows its first 512 bytes, escaped, followed by "... <2000
    // bytes>".
    return body.size() > bodyPreviewBytes ? shown + "... <" + QByteArray::number(body.size()) + " bytes>" : shown;
}

QByteArray headerText(const QList<std::pair<QByteArray, QByteArray>> &headers) {
    QByteArray text;
    for (const auto &[name, value] : headers) {
        // Authorization and cookie values are masked whatever their letter case. Other names and
        // values are escaped, so each header stays on its own indented line of the dump.
        const bool secret =
            name.compare("authorization", Qt::CaseInsensitive) == 0 || name.compare("cookie", Qt::CaseInsensitive) == 0;
        text += "\n  " + ControlText::escaped(QString::fromLatin1(name)).toUtf8() + ": " +
                (secret ? QByteArray("******") : ControlText::escaped(QString::fromLatin1(value)).toUtf8());
    }
    return text;
}

// The address as the console shows it: without its query when the request carries a login.
QString shownUrl(const WebRequest &request) {
    // Removing the query keeps the scheme, host and path, so the dump still shows where the
    // request went.
    return request.secret ? request.url.adjusted(QUrl::RemoveQuery).toString() + QStringLiteral(" <query withheld>")
                          : request.url.toString();
}

// Failures to reach the server or to keep the connection, proxies included. These become
// WebError::ConnectionError and may be retried; any other Qt error counts only when no HTTP status
// arrived.
bool isConnectionError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// Only time-outs and connection errors are re-sent; TooLarge, DeadlineExceeded, Cancelled and
// Other end the exchange at once.
bool isRetried(WebError error) {
    return error == WebError::ConnectTimeout || error == WebError::SendTimeout || error == WebError::ReceiveTimeout ||
           error == WebError::ConnectionError;
}

// Short names used in the dump and as the error text of the client's own time-outs.
const char *errorName(WebError error) {
    switch (error) {
    case WebError::None:
        return "none";
    case WebError::ConnectTimeout:
        return "connect time-out";
    case WebError::SendTimeout:
        return "send time-out";
    case WebError::ReceiveTimeout:
        return "receive time-out";
    case WebError::ConnectionError:
        return "connection error";
    case WebError::Cancelled:
        return "cancelled";
    case WebError::TooLarge:
        return "reply too large";
    case WebError::DeadlineExceeded:
        return "deadline";
    case WebError::Other:
        return "error";
    }
    // Reached only for a value outside the enumerators, because every enumerator returns inside
    // the switch.
    return "error";
}

// A quote would end the quoted name or file name early and a line break would start a new header
// line, so quotes become %22 and CR and LF are dropped.
QByteArray headerSafe(QByteArray value) {
    value.replace('"', "%22");
    value.replace('\r', "");
    value.replace('\n', "");
    return value;
}

} // namespace

MultipartBody MultipartBody::build(const QList<MultipartPart> &parts) {
    // The random 64-bit hex suffix makes the boundary unlikely to occur inside any part's data;
    // the data itself is not searched for it.
    const QByteArray boundary =
        "----RigwellFormBoundary" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    MultipartBody body;
    body.contentType = "multipart/form-data; boundary=" + boundary;
    for (const MultipartPart &part : parts) {
        body.data += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + headerSafe(part.name) + '"';
        if (!part.fileName.isEmpty())
            body.data += "; filename=\"" + headerSafe(part.fileName) + '"';
        body.data += "\r\n";
        // A file part always gets a Content-Type line; a plain field gets one only when it sets a
        // content type.
        if (!part.fileName.isEmpty() || !part.contentType.isEmpty())
            body.data += "Content-Type: " + headerSafe(part.contentType) + "\r\n";
        body.data += "\r\n" + part.data + "\r\n";
    }
    // The closing delimiter is the boundary followed by "--"; an empty parts list yields only this
    // line.
    body.data += "--" + boundary + "--\r\n";
    return body;
}

WebReply::WebReply(WebClient *client, WebRequest request)
    : QObject(client), m_client(client), m_request(std::move(request)) {
    m_phaseTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a time-out must never cut a request short.
    m_phaseTimer.setTimerType(Qt::PreciseTimer);
    m_retryTimer.setTimerType(Qt::PreciseTimer);
    // The deadline runs across all attempts and retry pauses; send starts it only when deadlineMs
    // is positive.
    m_deadlineTimer.setSingleShot(true);
    m_deadlineTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &WebReply::onDeadline);
    // When the phase timer expires, the stalled phase becomes the error. The abort makes Qt finish
    // the attempt, so onAttemptFinished reports that error.
    connect(&m_phaseTimer, &QTimer::timeout, this, [this] {
        m_timedOut = m_phase == Phase::Connecting ? WebError::ConnectTimeout
                     : m_phase == Phase::Sending  ? WebError::SendTimeout
                                                  : WebError::ReceiveTimeout;
        if (m_reply)
            m_reply->abort();
    });
    // A retry is simply a new attempt on the same WebReply, so m_retryCount and the deadline timer
    // carry on across attempts.
    connect(&m_retryTimer, &QTimer::timeout, this, &WebReply::startAttempt);
}

// While an attempt is running, the deadline only marks it and aborts it; onAttemptFinished then
// reports DeadlineExceeded, which isRetried excludes. Between attempts there is no Qt reply left
// to finish, so the response is built here instead.
void WebReply::onDeadline() {
    if (m_finished)
        return;
    m_phaseTimer.stop();
    if (m_reply) {
        m_timedOut = WebError::DeadlineExceeded;
        m_reply->abort();
        return;
    }
    m_retryTimer.stop(); // between two attempts
    WebResponse late;
    late.error = WebError::DeadlineExceeded;
    // deadlineMs is shown in seconds: 90000 ms gives "within 90 s".
    late.errorText = QStringLiteral("no complete answer within %1 s").arg(m_client->m_options.deadlineMs / 1000.0);
    finish(std::move(late));
}

// Drains what Qt has buffered, at most readChunkBytes per read, and never takes in more than one
// byte past the cap in total.
void WebReply::readChunk() {
    if (!m_reply)
        return;
    const qsizetype cap = m_client->m_options.maxReplyBytes;
    while (m_reply->bytesAvailable() > 0) {
        // One byte past the cap is enough to know the reply is too large.
        const QByteArray chunk = m_reply->read(qMin<qint64>(readChunkBytes, cap + 1 - m_body.size()));
        if (chunk.isEmpty())
            break;
        m_body += chunk;
        if (m_body.size() > cap) {
            // The response keeps exactly cap bytes. TooLarge in m_timedOut makes onAttemptFinished
            // skip its final drain and not retry.
            m_body.truncate(cap);
            m_timedOut = WebError::TooLarge;
            m_phaseTimer.stop();
            if (!m_reply->isFinished())
                m_reply->abort(); // finishes the attempt
            return;
        }
    }
}

// With a live attempt, abort only makes Qt finish it, and onAttemptFinished reports Cancelled
// without retrying. With no attempt running, i.e. while a retry is pending, the reply finishes
// here.
void WebReply::abort() {
    if (m_finished)
        return;
    m_aborted = true;
    m_phaseTimer.stop();
    if (m_reply) {
        m_reply->abort();
        return;
    }
    m_retryTimer.stop();
    WebResponse cancelled;
    cancelled.error = WebError::Cancelled;
    cancelled.errorText = QStringLiteral("Operation canceled");
    finish(std::move(cancelled));
}

// Each attempt builds a fresh QNetworkRequest from the stored WebRequest, so a retry sends the
// same method, headers and body.
void WebReply::startAttempt() {
    QNetworkRequest request(m_request.url);
    for (const auto &[name, value] : m_request.headers)
        request.setRawHeader(name, value);
    // The attempt number travels with the request, as "retryCount".
    request.setAttribute(QNetworkRequest::User, m_retryCount);
    // A redirect is the server's answer, not an order: an image posted to a miner never goes anywhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qCDebug(webClientLog).noquote() << "*** Request ***" << m_request.method << shownUrl(m_request)
                                    << "retryCount:" << m_retryCount << headerText(m_request.headers) << "\n  body:"
                                    << (m_request.secret ? QByteArray("<withheld>") : preview(m_request.body));

    QNetworkAccessManager *manager = m_client->m_manager;
    // A GET without a body uses get(); any other method, or a GET with a body, goes through
    // sendCustomRequest with the stored verb.
    m_reply = m_request.method == "GET" && m_request.body.isEmpty()
                  ? manager->get(request)
                  : manager->sendCustomRequest(request, m_request.method, m_request.body);
    // Qt's HTTP layer holds at most this much for us and then stops reading: an endless reply never piles up.
    m_reply->setReadBufferSize(readChunkBytes);
    // Per-attempt state starts clean, so the previous attempt's cut reason, partial body and sent
    // flag do not carry into this one.
    m_timedOut = WebError::None;
    m_body.clear();
    m_sentWhole = false;
    m_phase = Phase::Connecting;
    // Until the first upload or download signal the attempt counts as Connecting, bounded by
    // connectTimeoutMs.
    m_phaseTimer.start(m_client->m_options.connectTimeoutMs);

    // Each upload progress restarts the send timer, so sendTimeoutMs bounds the longest pause
    // rather than the whole upload. Once the attempt is receiving, late upload signals do not
    // switch it back.
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (sent > 0 && m_phase != Phase::Receiving)
            enterPhase(Phase::Sending);
        if (total > 0 && sent == total)
            m_sentWhole = true;
        emit uploadProgress(sent, total);
    });
    // requestSent marks the request as sent whole, which is what resendAfterSent checks, and
    // switches to the receive time-out.
    connect(m_reply, &QNetworkReply::requestSent, this, [this] {
        m_sentWhole = true;
        enterPhase(Phase::Receiving);
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &WebReply::readChunk);
    // Each arrival of headers or body bytes restarts the receive timer, so receiveTimeoutMs bounds
    // pauses, not the whole download.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { enterPhase(Phase::Receiving); });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this] { enterPhase(Phase::Receiving); });
    connect(m_reply, &QNetworkReply::finished, this, &WebReply::onAttemptFinished);
}

void WebReply::enterPhase(Phase phase) {
    if (!m_reply)
        return; // a late signal of an attempt that has ended
    m_phase = phase;
    const WebClientOptions &options = m_client->m_options;
    m_phaseTimer.start(phase == Phase::Sending ? options.sendTimeoutMs : options.receiveTimeoutMs);
}

// Clearing m_reply first makes late signals, enterPhase and readChunk ignore this attempt.
// deleteLater keeps the reply alive while its status, headers and error are read below.
void WebReply::onAttemptFinished() {
    m_phaseTimer.stop();
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();

    // The rest is read only when the client did not cut the attempt; a cut attempt keeps the body
    // it had.
    if (m_timedOut == WebError::None) {
        m_reply = reply; // what is left of the reply, under the same cap
        readChunk();
        m_reply = nullptr;
    }
    const WebClientOptions &options = m_client->m_options;
    WebResponse response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = std::exchange(m_body, {});
    for (const auto &header : reply->rawHeaderPairs())
        response.headers.append({header.first, header.second});
    // Location is kept only for a 3xx status; redirects are not followed, so the caller decides
    // what to do with it.
    if (response.statusCode >= 300 && response.statusCode < 400)
        response.location = reply->rawHeader("Location");
    response.retryCount = m_retryCount;

    const QNetworkReply::NetworkError networkError = reply->error();
    // The order decides which cause wins: the client's own cut reasons first, then a user abort,
    // then Qt's connection errors, then any other Qt error when no HTTP status came. An error
    // status such as 404 stays WebError::None, with its statusCode.
    if (m_timedOut == WebError::TooLarge) {
        response.error = WebError::TooLarge;
        response.errorText = QStringLiteral("reply larger than %1 bytes").arg(options.maxReplyBytes);
    } else if (m_timedOut == WebError::DeadlineExceeded) {
        response.error = WebError::DeadlineExceeded;
        response.errorText = QStringLiteral("no complete answer within %1 s").arg(options.deadlineMs / 1000.0);
    } else if (m_timedOut != WebError::None) {
        response.error = m_timedOut;
        response.errorText = QString::fromLatin1(errorName(m_timedOut));
    } else if (m_aborted) {
        response.error = WebError::Cancelled;
        response.errorText = reply->errorString();
    } else if (isConnectionError(networkError)) {
        response.error = WebError::ConnectionError;
        response.errorText = reply->errorString();
    } else if (response.statusCode == 0 && networkError != QNetworkReply::NoError) {
        response.error = WebError::Other;
        response.errorText = reply->errorString();
    }

    if (response.error == WebError::None) {
        qCDebug(webClientLog).noquote() << "*** Response ***" << shownUrl(m_request) << response.statusCode
                                        << headerText(response.headers) << "\n  body:" << preview(response.body);
    } else {
        qCDebug(webClientLog).noquote() << "*** Error ***" << shownUrl(m_request) << errorName(response.error)
                                        << ControlText::escaped(response.errorText);
    }

    // With resendAfterSent false, an attempt whose request went out whole is never repeated; for
    // example, a receive time-out after an image upload ends the exchange.
    const bool resend = options.resendAfterSent || !m_sentWhole;
    // With maxRetries 3 an exchange makes at most four attempts; m_retryCount counts only the
    // re-sends.
    if (!m_aborted && resend && isRetried(response.error) && m_retryCount < options.maxRetries) {
        ++m_retryCount;
        m_retryTimer.start(options.retryDelayMs);
        return;
    }
    finish(std::move(response));
}

// Stopping both timers means no deadline or retry fires after the result is set. m_finished turns
// abort and onDeadline into no-ops from here on.
void WebReply::finish(WebResponse response) {
    m_finished = true;
    m_deadlineTimer.stop();
    m_retryTimer.stop();
    response.retryCount = m_retryCount;
    m_response = std::move(response);
    emit finished();
}

// The manager is a child of the client, so it is deleted with the client.
WebClient::WebClient(const WebClientOptions &options, QObject *parent)
    : QObject(parent), m_options(options), m_manager(new QNetworkAccessManager(this)) {}

WebClient::~WebClient() = default;

// The deadline timer starts before the first attempt, so it also covers connecting.
WebReply *WebClient::send(const WebRequest &request) {
    auto *reply = new WebReply(this, request);
    if (m_options.deadlineMs > 0)
        reply->m_deadlineTimer.start(m_options.deadlineMs);
    reply->startAttempt();
    return reply;
}

WebReply *WebClient::get(const QUrl &url) {
    WebRequest request;
    request.url = url;
    return send(request);
}

WebReply *WebClient::postMultipart(const QUrl &url, const QList<MultipartPart> &parts) {
    MultipartBody body = MultipartBody::build(parts);
    WebRequest request;
    request.method = "POST";
    request.url = url;
    // The Content-Type carries the random boundary, so it must travel with the body built from
    // that same boundary.
    request.headers.append({"Content-Type", body.contentType});
    request.body = std::move(body.data);
    return send(request);
}

WebResponse WebClient::sendAndWait(const WebRequest &request, const std::atomic_bool *cancel) {
    ThreadGuard::forbidWindowThread("WebClient::sendAndWait");
    // The loop comes first: it gives a plain worker thread the event dispatcher that the timers need.
    QEventLoop loop;
    WebReply *reply = send(request);
    QTimer cancelWatch;
    connect(reply, &WebReply::finished, &loop, &QEventLoop::quit);
    if (cancel) {
        // The watcher's context is the reply, so this connection goes away with the reply; the
        // flag is polled, not waited on.
        connect(&cancelWatch, &QTimer::timeout, reply, [reply, cancel] {
            if (cancel->load())
                reply->abort();
        });
        cancelWatch.start(cancelPollMs);
    }
    // A reply that has already finished never emits again, so exec is skipped instead of waiting
    // for ever.
    if (!reply->isFinished())
        loop.exec();
    // The response is copied out before the reply is deleted.
    WebResponse response = reply->response();
    delete reply;
    return response;
}

// The defaults in WebClientOptions are the settings used for the miners, so no option is changed
// here.
std::unique_ptr<WebClient> createWebClient() {
    return std::make_unique<WebClient>(WebClientOptions{});
}
