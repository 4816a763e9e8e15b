#pragma once

#include "miner/web_client.h"
#include "model/login_credentials_model.h"
#include "port/home_services.h"

#include <QFuture>
#include <QObject>
#include <memory>
#include <stdexcept>

// Why a Q905 board's login challenge could not be had; what() is the log text.
class ConsoleLoginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens one machine's own web console in the browser, already logged in, with the stored login of Tessel
// machines (else the factory login). An ordinary board (or one without a CPU type) gets a local page that posts
// the login to its "/dashboard.cgi"; a Q905 board is sent to its web server with a token made from its
// challenge. Failures are logged and the operator is told; the password and its hash never reach the log.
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
    LoginCredentialsModel login() const;
    bool openAutoLoginPage(const QString &ip, const LoginCredentialsModel &login, QString *error);
    void failed(const QString &ip, const QString &error);

    HomeServices m_services;
    std::unique_ptr<WebClient> m_web;
    quint16 m_httpPort = 80;
    // Long enough for a browser that has to start first; the page is read in well under a second after that.
    int m_pageLifetimeMs = 60000;
};
