/*
 * Opens a miner's own web console in the system browser with a login already applied, and tells
 * the operator why when it cannot. Two paths share the web client, the stored login and the same
 * failure reporting. A board whose CPU text lacks "Q905" first gets the login form posted to its
 * dashboard as a check, then a local page that posts it, which is removed after m_pageLifetimeMs.
 * A Q905 board gets a challenge turned into a token, a check request carrying that token, then a
 * fresh token handed to the browser. The steps are chained as QFuture continuations run in this
 * object's context, and each failure ends in failed(), which logs it, alerts and resolves false.
 */
#include "miner_console_opener.h"

#include "app/auto_login_page.h"
#include "app/default_login.h"
#include "app/logger.h"
#include "db/login_credentials_dao.h"
#include "miner/console_login.h"
#include "port/ui_port.h"

#include <QDateTime>
#include <QFile>
#include <QPromise>
#include <QTimer>

namespace {

// A person waits on the menu choice: a board that does not answer is told within seconds, not minutes, and one that
// trickles its answer or never ends it is cut off at 20 s or at the reply cap, whichever comes first.
const WebClientOptions kConsoleWebOptions{5000, 10000, 10000, 1, 1000, 20000};

// Absent fields become empty strings, and both are percent-encoded, so a username "a b" is sent as
// "username=a%20b".
QByteArray formBody(const LoginCredentialsModel &credentials) {
    return "username=" + QUrl::toPercentEncoding(credentials.username.value_or(QString())) +
           "&password=" + QUrl::toPercentEncoding(credentials.password.value_or(QString()));
}

} // namespace

// The constructor starts with the console limits; setWebOptions can replace them.
MinerConsoleOpener::MinerConsoleOpener(HomeServices services, QObject *parent)
    : QObject(parent), m_services(services), m_web(std::make_unique<WebClient>(kConsoleWebOptions)) {}

MinerConsoleOpener::~MinerConsoleOpener() = default;

// Replaces the whole client, so every later send() and getRoundNum() uses the new limits.
void MinerConsoleOpener::setWebOptions(const WebClientOptions &options) {
    m_web = std::make_unique<WebClient>(options);
}

// Logs only when at least one page was removed; a count of zero stays silent.
void MinerConsoleOpener::removeLeftoverPages() {
    if (const int removed = AutoLoginPage::removeAll())
        Logger::log(QStringLiteral("删除遗留的登录页面: %1").arg(removed));
}

// A missing DAO or a read that throws leaves the model default-constructed, and
// DefaultLogin::resolve decides what fills the gaps.
LoginCredentialsModel MinerConsoleOpener::login() const {
    LoginCredentialsModel stored;
    try {
        if (m_services.loginDao)
            stored = m_services.loginDao->getLoginCredentials(QStringLiteral("1"));
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("读取登录凭证失败: ") + QString::fromUtf8(error.what()));
    }
    return DefaultLogin::resolve(stored);
}

// Turns the callback-style WebReply into a QFuture: the promise is shared so the lambda keeps it
// alive after send() returns, and the reply is deleted only after its response has been copied
// into the result.
QFuture<WebResponse> MinerConsoleOpener::send(const WebRequest &request) {
    auto promise = std::make_shared<QPromise<WebResponse>>();
    QFuture<WebResponse> future = promise->future();
    // Started before the reply exists, so the returned future is in the running state at once.
    promise->start();
    WebReply *reply = m_web->send(request);
    connect(reply, &WebReply::finished, this, [reply, promise] {
        promise->addResult(reply->response());
        promise->finish();
        reply->deleteLater();
    });
    return future;
}

// The checks run in order: an oversized reply, then any other transport error, then the HTTP
// status.
std::optional<MinerConsoleOpener::Failure> MinerConsoleOpener::judgeLogin(const QString &ip,
                                                                          const WebResponse &response) const {
    // The server's address only: the console address carries the token.
    const QString where = ConsoleLogin::serverUrl(ip, m_httpPort).toString();
    // Checked before the general error test, since an oversized reply is itself a WebError and
    // would otherwise be reported as no answer.
    if (response.error == WebError::TooLarge)
        return Failure{UiText(QStringLiteral("矿机网页的回复过大: @url"), {{QStringLiteral("url"), where}}),
                       QStringLiteral("登录检查的回复过大: ") + where + QStringLiteral(" ") + response.errorText};
    if (response.error != WebError::None)
        return Failure{UiText(QStringLiteral("矿机网页没有应答: @url"), {{QStringLiteral("url"), where}}),
                       QStringLiteral("登录检查没有应答: ") + where + QStringLiteral(" ") + response.errorText};
    const int status = response.statusCode;
    // A 302, for example, passes, while 401 and 403 get the credentials message and anything else,
    // such as 500, gets its status number and the server address.
    if (status >= 200 && status < 400) // a board may answer a good login with a redirect to its console
        return std::nullopt;
    if (status == 401 || status == 403)
        return Failure{UiText(QStringLiteral("矿机拒绝了登录, 请在设置的登录凭证中检查用户名和密码")),
                       QStringLiteral("矿机拒绝了登录: HTTP %1").arg(status)};
    return Failure{UiText(QStringLiteral("矿机网页回复了 HTTP @status: @url"),
                          {{QStringLiteral("status"), QString::number(status)}, {QStringLiteral("url"), where}}),
                   QStringLiteral("登录检查回复了 HTTP %1: ").arg(status) + where};
}

// The login is read once here and passed down. An empty CPU text, like any other without "Q905",
// takes the ordinary path.
QFuture<bool> MinerConsoleOpener::openMinerByGoogle(const QString &ip, const QString &cpu) {
    const LoginCredentialsModel credentials = login();
    if (!cpu.contains(QLatin1String("Q905")))
        return openOrdinaryBoard(ip, credentials);
    return openQ905Board(ip, credentials);
}

QFuture<bool> MinerConsoleOpener::openOrdinaryBoard(const QString &ip, const LoginCredentialsModel &credentials) {
    const QUrl action = ConsoleLogin::dashboardUrl(ip, m_httpPort);
    // An IP that yields no valid host never reaches the network: the operator is alerted now and
    // the future is already resolved to false.
    if (!action.isValid() || action.host().isEmpty())
        return QtFuture::makeReadyFuture(
            failed(ip, {UiText(QStringLiteral("矿机网页没有应答: @url"), {{QStringLiteral("url"), ip}}),
                        QStringLiteral("not an address: ") + ip}));
    // The same form the page will post: the miner says now whether it lets this login in.
    const WebRequest check{
        "POST", action, {{"Content-Type", "application/x-www-form-urlencoded"}}, formBody(credentials), true};
    // A refused check stops before any page is written. Otherwise a failure to write or open the
    // page is reported the same way, and true comes back only when the browser got the page.
    return send(check).then(this, [this, ip, credentials](const WebResponse &response) {
        std::optional<Failure> failure = judgeLogin(ip, response);
        if (!failure)
            failure = openAutoLoginPage(ip, credentials);
        return failure ? failed(ip, *failure) : true;
    });
}

// The challenge is fetched twice, once for the check request and once for the browser. The outer
// onFailed catches failures of the first fetch, and the inner one catches those of the second.
QFuture<bool> MinerConsoleOpener::openQ905Board(const QString &ip, const LoginCredentialsModel &credentials) {
    const QString password = credentials.password.value_or(QString());
    const auto challengeFailed = [this, ip](const std::exception &error) {
        // Only a ConsoleLoginError flagged noAnswer gets the "no answer" text; any other
        // exception, including one of another type, is reported as an unreadable challenge.
        const auto *login = dynamic_cast<const ConsoleLoginError *>(&error);
        const UiText reason =
            login && login->noAnswer()
                ? UiText(QStringLiteral("矿机网页没有应答: @url"),
                         {{QStringLiteral("url"), ConsoleLogin::serverUrl(ip, m_httpPort).toString()}})
                : UiText(QStringLiteral("矿机的登录随机数无法读取"));
        return failed(ip, {reason, QString::fromUtf8(error.what())});
    };
    // The token is tried first; the browser then gets one made from a fresh challenge, in case a board takes each
    // challenge only once.
    return computeHashAndConcat(ip, password)
        .then(this,
              [this, ip, password, challengeFailed](const QString &token) {
                  // The nested future from this continuation is flattened by unwrap(), so the
                  // chain resolves to the final bool and not to a future of one.
                  return send({"GET", ConsoleLogin::consoleUrl(ip, m_httpPort, token), {}, {}, true})
                      .then(this,
                            [this, ip, password, challengeFailed](const WebResponse &response) {
                                // A refused or failed check resolves false without fetching the
                                // second challenge.
                                if (const std::optional<Failure> refused = judgeLogin(ip, response))
                                    return QtFuture::makeReadyFuture(failed(ip, *refused));
                                return computeHashAndConcat(ip, password)
                                    .then(this, [this, ip](const QString &fresh) { return openConsole(ip, fresh); })
                                    .onFailed(this, challengeFailed);
                            })
                      .unwrap();
              })
        .unwrap()
        .onFailed(this, challengeFailed);
}

// On success only true is returned. On failure the logged and alerted address is the bare server
// URL.
bool MinerConsoleOpener::openConsole(const QString &ip, const QString &token) {
    if (m_services.ui->openUrl(ConsoleLogin::consoleUrl(ip, m_httpPort, token)))
        return true;
    // The address without its token: the token carries the password's digest.
    const QString message = QStringLiteral("无法打开 ") + ConsoleLogin::serverUrl(ip, m_httpPort).toString();
    Logger::log(message);
    return failed(ip, {UiText(QStringLiteral("没有可用的浏览器")), message});
}

// An empty path means the write failed, and `error` then holds the writer's text for both the
// alert and the log.
std::optional<MinerConsoleOpener::Failure> MinerConsoleOpener::openAutoLoginPage(const QString &ip,
                                                                                 const LoginCredentialsModel &login) {
    QString error;
    const QString path =
        AutoLoginPage::write(ConsoleLogin::dashboardUrl(ip, m_httpPort), login.username.value_or(QString()),
                             login.password.value_or(QString()), &error);
    if (path.isEmpty())
        return Failure{UiText(QStringLiteral("登录页面无法写入: @error"), {{QStringLiteral("error"), error}}), error};
    if (!m_services.ui->openLocalFile(path)) {
        // The page holds the password, so it is deleted at once when no browser takes it.
        QFile::remove(path);
        return Failure{UiText(QStringLiteral("没有可用的浏览器")), QStringLiteral("无法打开 ") + path};
    }
    // The timer is parented to this opener. If the opener is destroyed before it fires, the page
    // stays on disk until removeLeftoverPages runs on a later start.
    QTimer::singleShot(m_pageLifetimeMs, this, [path] { QFile::remove(path); });
    return std::nullopt;
}

// Resolves to the challenge's auth text or fails with ConsoleLoginError. The URL is built with the
// current time in milliseconds.
QFuture<QString> MinerConsoleOpener::getRoundNum(const QString &ip) {
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    // Stores the exception before finishing, so continuations see a failed future and reach
    // onFailed, not then().
    auto fail = [promise](const QString &reason, bool noAnswer = false) {
        promise->setException(std::make_exception_ptr(ConsoleLoginError(reason, noAnswer)));
        promise->finish();
    };
    const QUrl url = ConsoleLogin::challengeUrl(ip, m_httpPort, QDateTime::currentMSecsSinceEpoch());
    if (!url.isValid() || url.host().isEmpty()) {
        fail(QStringLiteral("获取随机数时发生错误: not an address: ") + ip);
        return future;
    }
    WebReply *reply = m_web->get(url);
    connect(reply, &WebReply::finished, this, [reply, promise, fail] {
        const WebResponse &response = reply->response();
        const ConsoleLogin::Challenge challenge =
            response.error == WebError::None
                ? ConsoleLogin::parseChallenge(response.statusCode, response.body)
                : ConsoleLogin::Challenge{QString(), QStringLiteral("获取随机数时发生错误: ") + response.errorText};
        // An oversized challenge did answer; it only cannot be read.
        const bool noAnswer = response.error != WebError::None && response.error != WebError::TooLarge;
        // Deletion is deferred to the event loop, so `response` stays valid for the rest of this
        // lambda.
        reply->deleteLater();
        // Transport errors and bad HTTP answers both arrive here as a Challenge without ok(). Only
        // transport errors other than TooLarge are flagged noAnswer.
        if (!challenge.ok()) {
            fail(challenge.error, noAnswer);
            return;
        }
        promise->addResult(challenge.auth);
        promise->finish();
    });
    return future;
}

// A ConsoleLoginError from getRoundNum skips the hashing step and reaches the caller's onFailed
// unchanged.
QFuture<QString> MinerConsoleOpener::computeHashAndConcat(const QString &ip, const QString &password) {
    return getRoundNum(ip).then(
        this, [password](const QString &challenge) { return ConsoleLogin::token(challenge, password); });
}

// Always returns false, so callers can write `return failed(...)` inside continuations that
// resolve to bool.
bool MinerConsoleOpener::failed(const QString &ip, const Failure &failure) {
    Logger::log(QStringLiteral("打开外部浏览器异常，ip: ") + ip + QStringLiteral("  异常信息: ") + failure.logText);
    // A dialog, not a passing message: the operator asked for this console and learns why it did not open.
    m_services.ui->alert(UiText(QStringLiteral("无法打开矿机网页"), {{QStringLiteral("ip"), ip}}), failure.reason);
    return false;
}
