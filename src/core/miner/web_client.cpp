#include "web_client.h"

#include "app/thread_guard.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(webClientLog, "rigwell.web", QtInfoMsg)

namespace {

constexpr int cancelPollMs = 50;
constexpr qsizetype bodyPreviewBytes = 512;

// Bodies go to the console only as a short preview: firmware images are megabytes of binary.
QByteArray preview(const QByteArray &body) {
    if (body.isEmpty())
        return "<empty>";
    const QByteArray head = body.left(bodyPreviewBytes);
    bool printable = true;
    for (char c : head)
        if (static_cast<unsigned char>(c) < 0x09 || (static_cast<unsigned char>(c) > 0x0d && c < 0x20))
            printable = false;
    if (!printable)
        return "<" + QByteArray::number(body.size()) + " bytes>";
    return body.size() > bodyPreviewBytes ? head + "... <" + QByteArray::number(body.size()) + " bytes>" : head;
}

QByteArray headerText(const QList<std::pair<QByteArray, QByteArray>> &headers) {
    QByteArray text;
    for (const auto &[name, value] : headers) {
        const bool secret =
            name.compare("authorization", Qt::CaseInsensitive) == 0 || name.compare("cookie", Qt::CaseInsensitive) == 0;
        text += "\n  " + name + ": " + (secret ? QByteArray("******") : value);
    }
    return text;
}

// The address as the console shows it: without its query when the request carries a login.
QString shownUrl(const WebRequest &request) {
    return request.secret ? request.url.adjusted(QUrl::RemoveQuery).toString() + QStringLiteral(" <query withheld>")
                          : request.url.toString();
}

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

bool isRetried(WebError error) {
    return error == WebError::ConnectTimeout || error == WebError::SendTimeout || error == WebError::ReceiveTimeout ||
           error == WebError::ConnectionError;
}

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
    case WebError::Other:
        return "error";
    }
    return "error";
}

QByteArray headerSafe(QByteArray value) {
    value.replace('"', "%22");
    value.replace('\r', "");
    value.replace('\n', "");
    return value;
}

} // namespace

MultipartBody MultipartBody::build(const QList<MultipartPart> &parts) {
    const QByteArray boundary =
        "----RigwellFormBoundary" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    MultipartBody body;
    body.contentType = "multipart/form-data; boundary=" + boundary;
    for (const MultipartPart &part : parts) {
        body.data += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + headerSafe(part.name) + '"';
        if (!part.fileName.isEmpty())
            body.data += "; filename=\"" + headerSafe(part.fileName) + '"';
        body.data += "\r\n";
        if (!part.fileName.isEmpty() || !part.contentType.isEmpty())
            body.data += "Content-Type: " + headerSafe(part.contentType) + "\r\n";
        body.data += "\r\n" + part.data + "\r\n";
    }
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
    connect(&m_phaseTimer, &QTimer::timeout, this, [this] {
        m_timedOut = m_phase == Phase::Connecting ? WebError::ConnectTimeout
                     : m_phase == Phase::Sending  ? WebError::SendTimeout
                                                  : WebError::ReceiveTimeout;
        if (m_reply)
            m_reply->abort();
    });
    connect(&m_retryTimer, &QTimer::timeout, this, &WebReply::startAttempt);
}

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

void WebReply::startAttempt() {
    QNetworkRequest request(m_request.url);
    for (const auto &[name, value] : m_request.headers)
        request.setRawHeader(name, value);
    // The attempt number travels with the request, as "retryCount".
    request.setAttribute(QNetworkRequest::User, m_retryCount);
    qCInfo(webClientLog).noquote() << "*** Request ***" << m_request.method << shownUrl(m_request)
                                   << "retryCount:" << m_retryCount << headerText(m_request.headers) << "\n  body:"
                                   << (m_request.secret ? QByteArray("<withheld>") : preview(m_request.body));

    QNetworkAccessManager *manager = m_client->m_manager;
    m_reply = m_request.method == "GET" && m_request.body.isEmpty()
                  ? manager->get(request)
                  : manager->sendCustomRequest(request, m_request.method, m_request.body);
    m_timedOut = WebError::None;
    m_phase = Phase::Connecting;
    m_phaseTimer.start(m_client->m_options.connectTimeoutMs);

    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (sent > 0 && m_phase != Phase::Receiving)
            enterPhase(Phase::Sending);
        emit uploadProgress(sent, total);
    });
    connect(m_reply, &QNetworkReply::requestSent, this, [this] { enterPhase(Phase::Receiving); });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { enterPhase(Phase::Receiving); });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this] { enterPhase(Phase::Receiving); });
    connect(m_reply, &QNetworkReply::finished, this, &WebReply::onAttemptFinished);
}

void WebReply::enterPhase(Phase phase) {
    m_phase = phase;
    const WebClientOptions &options = m_client->m_options;
    m_phaseTimer.start(phase == Phase::Sending ? options.sendTimeoutMs : options.receiveTimeoutMs);
}

void WebReply::onAttemptFinished() {
    m_phaseTimer.stop();
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();

    WebResponse response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        response.body = reply->readAll();
    for (const auto &header : reply->rawHeaderPairs())
        response.headers.append({header.first, header.second});
    response.retryCount = m_retryCount;

    const QNetworkReply::NetworkError networkError = reply->error();
    if (m_timedOut != WebError::None) {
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
        qCInfo(webClientLog).noquote() << "*** Response ***" << shownUrl(m_request) << response.statusCode
                                       << headerText(response.headers) << "\n  body:" << preview(response.body);
    } else {
        qCInfo(webClientLog).noquote() << "*** Error ***" << shownUrl(m_request) << errorName(response.error)
                                       << response.errorText;
    }

    if (!m_aborted && isRetried(response.error) && m_retryCount < m_client->m_options.maxRetries) {
        ++m_retryCount;
        m_retryTimer.start(m_client->m_options.retryDelayMs);
        return;
    }
    finish(std::move(response));
}

void WebReply::finish(WebResponse response) {
    m_finished = true;
    response.retryCount = m_retryCount;
    m_response = std::move(response);
    emit finished();
}

WebClient::WebClient(const WebClientOptions &options, QObject *parent)
    : QObject(parent), m_options(options), m_manager(new QNetworkAccessManager(this)) {}

WebClient::~WebClient() = default;

WebReply *WebClient::send(const WebRequest &request) {
    auto *reply = new WebReply(this, request);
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
        connect(&cancelWatch, &QTimer::timeout, reply, [reply, cancel] {
            if (cancel->load())
                reply->abort();
        });
        cancelWatch.start(cancelPollMs);
    }
    if (!reply->isFinished())
        loop.exec();
    WebResponse response = reply->response();
    delete reply;
    return response;
}

std::unique_ptr<WebClient> createWebClient() {
    return std::make_unique<WebClient>(WebClientOptions{});
}
