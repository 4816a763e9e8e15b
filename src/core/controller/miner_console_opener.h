#pragma once

#include "miner/web_client.h"
#include "model/login_credentials_model.h"
#include "port/home_services.h"
#include "port/ui_port.h"

#include <QFuture>
#include <QObject>
#include <memory>
#include <optional>
#include <stdexcept>

// Why a Q905 board's login challenge could not be had; what() is the log text.
class ConsoleLoginError : public std::runtime_error {
public:
    explicit ConsoleLoginError(const QString &reason, bool noAnswer = false)
        : std::runtime_error(reason.toStdString()), m_noAnswer(noAnswer) {}
    // True when no HTTP answer came at all (refused, timed out), not a bad one.
    bool noAnswer() const { return m_noAnswer; }

private:
    bool m_noAnswer;
};

// Opens one machine's own web console in the browser, already logged in, with the stored login of Tessel
// machines (else the factory login). An ordinary board (or one without a CPU type) gets a local page that posts
// the login to its "/dashboard.cgi"; a Q905 board is sent to its web server with a token made from its
// challenge. The login is tried with the miner first, so a miner that refuses it or does not answer is told to the
// operator with its reason instead of a browser opening on an error page. Failures are logged and the operator is
// told why; the password and its hash never reach the log.
class MinerConsoleOpener : public QObject {
    Q_OBJECT
public:
    explicit MinerConsoleOpener(HomeServices services, QObject *parent = nullptr);
    ~MinerConsoleOpener() override;

    // True once the browser was handed the page or the address; false after a failure.
    QFuture<bool> openMinerByGoogle(const QString &ip, const QString &cpu);
    // The challenge of a Q905 board; fails with ConsoleLoginError.
    QFuture<QString> getRoundNum(const QString &ip);
    // The challenge followed by the password's digest; fails as getRoundNum.
    QFuture<QString> computeHashAndConcat(const QString &ip, const QString &password);
    // Removes the login pages an earlier run left behind.
    void removeLeftoverPages();

    // The miners' web port (80), the web client's limits and how long a login page stays; tests use others.
    void setHttpPort(quint16 port) { m_httpPort = port; }
    void setWebOptions(const WebClientOptions &options);
    void setPageLifetimeMs(int ms) { m_pageLifetimeMs = ms; }

private:
    // Why the console could not be opened: what the operator reads and what the log keeps.
    struct Failure {
        UiText reason;
        QString logText;
    };

    LoginCredentialsModel login() const;
    QFuture<WebResponse> send(const WebRequest &request);
    // The miner's answer to the login the browser is about to send: nothing when it let the login in.
    std::optional<Failure> judgeLogin(const QString &ip, const WebResponse &response) const;
    QFuture<bool> openOrdinaryBoard(const QString &ip, const LoginCredentialsModel &credentials);
    QFuture<bool> openQ905Board(const QString &ip, const LoginCredentialsModel &credentials);
    // Writes the page and hands it to the browser; nothing when it was handed over.
    std::optional<Failure> openAutoLoginPage(const QString &ip, const LoginCredentialsModel &login);
    bool openConsole(const QString &ip, const QString &token);
    // Logs the failure and tells the operator; false, for the caller to return.
    bool failed(const QString &ip, const Failure &failure);

    HomeServices m_services;
    std::unique_ptr<WebClient> m_web;
    quint16 m_httpPort = 80;
    // Long enough for a browser that has to start first; the page is read in well under a second after that.
    int m_pageLifetimeMs = 60000;
};
