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

MinerConsoleOpener::MinerConsoleOpener(HomeServices services, QObject *parent)
    : QObject(parent), m_services(services), m_web(createWebClient()) {}

MinerConsoleOpener::~MinerConsoleOpener() = default;

void MinerConsoleOpener::setWebOptions(const WebClientOptions &options) {
    m_web = std::make_unique<WebClient>(options);
}

void MinerConsoleOpener::removeLeftoverPages() {
    if (const int removed = AutoLoginPage::removeAll())
        Logger::log(QStringLiteral("删除遗留的登录页面: %1").arg(removed));
}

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

QFuture<bool> MinerConsoleOpener::openMinerByGoogle(const QString &ip, const QString &cpu) {
    const LoginCredentialsModel credentials = login();
    if (!cpu.contains(QLatin1String("Q905"))) {
        QString error;
        const bool opened = openAutoLoginPage(ip, credentials, &error);
        if (!opened)
            failed(ip, error);
        return QtFuture::makeReadyFuture(opened);
    }
    return computeHashAndConcat(ip, credentials.password.value_or(QString()))
        .then(this,
              [this, ip](const QString &token) {
                  if (m_services.ui->openUrl(ConsoleLogin::consoleUrl(ip, m_httpPort, token)))
                      return true;
                  // The address without its token: the token carries the password's digest.
                  const QString message =
                      QStringLiteral("无法打开 ") + ConsoleLogin::serverUrl(ip, m_httpPort).toString();
                  Logger::log(message);
                  failed(ip, message);
                  return false;
              })
        .onFailed(this, [this, ip](const std::exception &error) {
            failed(ip, QString::fromUtf8(error.what()));
            return false;
        });
}

bool MinerConsoleOpener::openAutoLoginPage(const QString &ip, const LoginCredentialsModel &credentials,
                                           QString *error) {
    const QUrl action = ConsoleLogin::dashboardUrl(ip, m_httpPort);
    if (!action.isValid() || action.host().isEmpty()) {
        *error = QStringLiteral("not an address: ") + ip;
        return false;
    }
    const QString path = AutoLoginPage::write(action, credentials.username.value_or(QString()),
                                              credentials.password.value_or(QString()), error);
    if (path.isEmpty())
        return false;
    if (!m_services.ui->openLocalFile(path)) {
        QFile::remove(path);
        *error = QStringLiteral("无法打开 ") + path;
        return false;
    }
    QTimer::singleShot(m_pageLifetimeMs, this, [path] { QFile::remove(path); });
    return true;
}

QFuture<QString> MinerConsoleOpener::getRoundNum(const QString &ip) {
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    auto fail = [promise](const QString &reason) {
        promise->setException(std::make_exception_ptr(ConsoleLoginError(reason.toStdString())));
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
        reply->deleteLater();
        if (!challenge.ok()) {
            fail(challenge.error);
            return;
        }
        promise->addResult(challenge.auth);
        promise->finish();
    });
    return future;
}

QFuture<QString> MinerConsoleOpener::computeHashAndConcat(const QString &ip, const QString &password) {
    return getRoundNum(ip).then(
        this, [password](const QString &challenge) { return ConsoleLogin::token(challenge, password); });
}

void MinerConsoleOpener::failed(const QString &ip, const QString &error) {
    Logger::log(QStringLiteral("打开外部浏览器异常，ip: ") + ip + QStringLiteral("  异常信息: ") + error);
    m_services.ui->showMessage(UiText(QStringLiteral("无法打开矿机网页"), {{QStringLiteral("ip"), ip}}));
}
