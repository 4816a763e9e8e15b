#include "app/auto_login_page.h"
#include "app/default_login.h"
#include "browser_form.h"
#include "controller/home_operations.h"
#include "controller/miner_console_opener.h"
#include "controller/pc_home_controller.h"
#include "db/login_credentials_dao.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "miner/web_client.h"
#include "service/db_service.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

// Opening a miner's web console against minersim's web servers. The fake port stands in for the browser: the test
// then does what the browser would, posting the auto-login form or loading the console address, and asks the
// miner whether it let the login in.
class TestMinerConsole : public QObject {
    Q_OBJECT

    static constexpr quint16 kHttpPort = 18081;
    FakeUiPort ui;
    std::unique_ptr<SimFarm> farm;
    std::unique_ptr<PcHomeController> controller;
    WebClient browser{WebClientOptions{3000, 3000, 3000, 0, 0}};

    enum Kind { Ordinary, NoCpu, Q905 };
    enum LoginSource { Factory, Stored, Setting };

    MinerConsoleOpener &consoles() { return controller->operations().consoles(); }
    LoginCredentialsDao &logins() { return *DbService::to()->loginCredentialsDao; }

    bool startFarm(SimFarmOptions options) {
        farm.reset();
        options.segments = {QStringLiteral("127.213.7.1-8")};
        options.httpPort = kHttpPort;
        options.antminerPercent = 0;
        farm = std::make_unique<SimFarm>(options);
        QString error;
        if (!farm->start(&error))
            qWarning() << error;
        return farm->isRunning();
    }
    SimMinerState firstOf(SimMinerKind kind) const {
        for (const SimMinerState &miner : farm->states())
            if (miner.kind == kind)
                return miner;
        return {};
    }
    std::optional<bool> open(const QString &ip, const QString &cpu) {
        QFuture<bool> opened = consoles().openMinerByGoogle(ip, cpu);
        if (!QTest::qWaitFor([&] { return opened.isFinished(); }, 20000))
            return std::nullopt;
        return opened.result();
    }
    // Headless Chromium, when installed.
    static QString chromium() {
        for (const char *name : {"chromium", "chromium-browser"})
            if (const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name)); !path.isEmpty())
                return path;
        return {};
    }
    // Loads `url` in headless Chromium with an empty profile of its own, lets the page's timers run (the auto-login
    // form submits itself 50 ms after loading) and returns the page the browser ended on; empty when it did not end
    // within a minute.
    static QString loadInChromium(const QString &program, const QUrl &url) {
        QTemporaryDir profile;
        QProcess browser;
        browser.setProgram(program);
        browser.setArguments({QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                              QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                              QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                              QStringLiteral("--user-data-dir=") + profile.path(),
                              QStringLiteral("--virtual-time-budget=5000"), QStringLiteral("--dump-dom"),
                              url.toString(QUrl::FullyEncoded)});
        browser.setStandardInputFile(QProcess::nullDevice());
        browser.setStandardErrorFile(QProcess::nullDevice());
        browser.start();
        if (!browser.waitForFinished(60000)) {
            browser.kill();
            browser.waitForFinished(5000);
            return {};
        }
        return QString::fromUtf8(browser.readAllStandardOutput());
    }
    QStringList alerts() const { return ui.calls.filter(QRegularExpression(QStringLiteral("^alert:"))); }
    static QString logText() {
        QFile file(QStringLiteral("./log_file1.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static QString digest(const QString &password) {
        return QString::fromLatin1(
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    }

private slots:
    void initTestCase() {
        QVERIFY(rigwell::test::startServices(2));
        controller = std::make_unique<PcHomeController>(HomeServices::registered(&ui));
        consoles().setHttpPort(kHttpPort);
        consoles().setWebOptions({3000, 3000, 3000, 0, 0});
        consoles().setPageLifetimeMs(300);
    }

    void init() {
        ui.calls.clear();
        ui.messages.clear();
        ui.openedUrls.clear();
        ui.openedFiles.clear();
        ui.openUrlSucceeds = true;
        ui.openLocalFileSucceeds = true;
        logins().delLoginCredentials(QStringLiteral("1"));
        DefaultLogin::set(QString(), QString());
    }

    // Each kind of board with each source of the login ends on its console logged in; the login comes from the
    // stored credentials, else the factory-login setting, else root / vulk. Neither the password nor its digest is
    // ever logged, and a login page is gone once the browser has had time to read it.
    void loginReachesTheConsole_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        const QString markupUser = QStringLiteral("op\"<b>&'x");
        const QString markupPassword = QStringLiteral("p&w=\"/><script>1</script> +%#密");
        for (const auto &[kind, kindName] : {std::pair{Ordinary, "ordinary"}, {NoCpu, "no CPU type"}, {Q905, "Q905"}}) {
            QTest::addRow("%s, factory login", kindName) << int(kind) << int(Factory) << "root"
                                                         << "vulk";
            QTest::addRow("%s, stored login with markup", kindName)
                << int(kind) << int(Stored) << markupUser << markupPassword;
            QTest::addRow("%s, factory-login setting", kindName) << int(kind) << int(Setting) << "admin"
                                                                 << "s3cret&more";
        }
    }
    void loginReachesTheConsole() {
        QFETCH(int, kind);
        QFETCH(int, source);
        QFETCH(QString, user);
        QFETCH(QString, password);
        SimFarmOptions options;
        options.tesselPercent = 50;
        options.q905Percent = 50;
        options.webUser = user;
        options.webPassword = password;
        QVERIFY(startFarm(options));
        if (source == Stored) {
            LoginCredentialsModel stored;
            stored.machineType = QStringLiteral("1");
            stored.username = user;
            stored.password = password;
            logins().saveLoginCredentials(stored);
            DefaultLogin::set(QStringLiteral("someone"), QStringLiteral("else")); // the stored row comes first
        } else if (source == Setting) {
            DefaultLogin::set(user, password);
        }
        const SimMinerState miner = firstOf(kind == Q905 ? SimMinerKind::TesselQ905 : SimMinerKind::Tessel);
        QVERIFY(miner.isValid());
        // What the web client's dump prints (when turned on) is read too: the login it tries carries the password.
        static QStringList printed;
        printed.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { printed << text; });
        QLoggingCategory::setFilterRules(QStringLiteral("rigwell.web.debug=true"));
        const std::optional<bool> opened = open(miner.ip, kind == NoCpu ? QString() : miner.cpu);
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QCOMPARE(opened, std::optional<bool>(true));
        QVERIFY(!printed.isEmpty());
        for (const QString &line : std::as_const(printed)) {
            QVERIFY2(!line.contains(QUrl::toPercentEncoding(password)) && !line.contains(password), qPrintable(line));
            QVERIFY2(!line.contains(digest(password)), qPrintable(line));
        }

        if (kind == Q905) {
            QCOMPARE(ui.openedUrls.size(), 1);
            QVERIFY(ui.openedFiles.isEmpty());
            const WebResponse console = browser.sendAndWait({"GET", ui.openedUrls.first(), {}, {}});
            QCOMPARE(console.statusCode, 200);
        } else {
            QCOMPARE(ui.openedFiles.size(), 1);
            QVERIFY(ui.openedUrls.isEmpty());
            const QString page = ui.openedFiles.first();
            QFile file(page);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto form = rigwell::test::BrowserForm::read(QString::fromUtf8(file.readAll()));
            QVERIFY2(form.error.isEmpty(), qPrintable(form.error));
            QCOMPARE(form.method, QStringLiteral("post"));
            const WebResponse dashboard = browser.sendAndWait(
                {"POST", QUrl(form.action), {{"Content-Type", "application/x-www-form-urlencoded"}}, form.body()});
            QCOMPARE(dashboard.statusCode, 200);
            QTRY_VERIFY(!QFile::exists(page));
        }
        // Once when the login was tried before the browser was given it, once from the browser.
        QCOMPARE(farm->state(miner.ip).webLogins, 2);
        const QString log = logText();
        QVERIFY(!log.contains(password));
        QVERIFY(!log.contains(digest(password)));
        QVERIFY(alerts().isEmpty());
    }

    // A miner that refuses the login, or whose web server does not answer: nothing opens on an error page, and the
    // operator reads why.
    void refusedOrSilentMinerTellsTheOperator_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("served"); // false: nothing listens at the address
        QTest::addColumn<QString>("reason");
        const QString refused = QStringLiteral("矿机拒绝了登录, 请在设置的登录凭证中检查用户名和密码");
        const QString silent = QStringLiteral("矿机网页没有应答: @url");
        QTest::newRow("ordinary, wrong login") << int(Ordinary) << true << refused;
        QTest::newRow("Q905, wrong login") << int(Q905) << true << refused;
        QTest::newRow("ordinary, no web server") << int(Ordinary) << false << silent;
        QTest::newRow("Q905, no web server") << int(Q905) << false << silent;
    }
    void refusedOrSilentMinerTellsTheOperator() {
        QFETCH(int, kind);
        QFETCH(bool, served);
        QFETCH(QString, reason);
        SimFarmOptions options;
        options.tesselPercent = 50;
        options.q905Percent = 50;
        options.webPassword = QStringLiteral("not-the-factory-one");
        QVERIFY(startFarm(options));
        const SimMinerState miner = firstOf(kind == Q905 ? SimMinerKind::TesselQ905 : SimMinerKind::Tessel);
        const QString ip = served ? miner.ip : QStringLiteral("127.213.7.200");

        QCOMPARE(open(ip, miner.cpu), std::optional<bool>(false));
        QVERIFY(ui.openedFiles.isEmpty());
        QVERIFY(ui.openedUrls.isEmpty());
        QCOMPARE(alerts(), QStringList{QStringLiteral("alert:无法打开矿机网页|") + reason});
        if (served)
            QCOMPARE(farm->state(ip).webLogins, 0);
        QVERIFY(logText().contains(QStringLiteral("打开外部浏览器异常，ip: ") + ip));
    }

    // The page and the console address in a real browser: headless Chromium runs the auto-login page's script (or
    // loads the Q905 console address), and the miner of each board kind counts the login, a login full of markup
    // and non-ASCII characters included.
    void realBrowserLogsIn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("landing");
        QTest::newRow("ordinary board, auto-login page") << int(Ordinary) << "Tessel dashboard";
        QTest::newRow("Q905 board, console address") << int(Q905) << "Tessel Q905 console";
    }
    void realBrowserLogsIn() {
        QFETCH(int, kind);
        QFETCH(QString, landing);
        const QString program = chromium();
        if (program.isEmpty())
            QSKIP("chromium was not found on PATH (Debian package chromium; scripts/install-deps.sh installs it)");
        const QString user = QStringLiteral("op\"<b>&'x");
        const QString password = QStringLiteral("p&w=\"/><script>1</script> +%#密");
        SimFarmOptions options;
        options.tesselPercent = 50;
        options.q905Percent = 50;
        options.webUser = user;
        options.webPassword = password;
        QVERIFY(startFarm(options));
        LoginCredentialsModel stored;
        stored.machineType = QStringLiteral("1");
        stored.username = user;
        stored.password = password;
        logins().saveLoginCredentials(stored);
        consoles().setPageLifetimeMs(60000); // the browser reads the page long after the fake port had it
        const SimMinerState miner = firstOf(kind == Q905 ? SimMinerKind::TesselQ905 : SimMinerKind::Tessel);
        QCOMPARE(open(miner.ip, miner.cpu), std::optional<bool>(true));
        consoles().setPageLifetimeMs(300);
        QCOMPARE(farm->state(miner.ip).webLogins, 1); // the opener's own try

        const QUrl target = kind == Q905 ? ui.openedUrls.value(0) : QUrl::fromLocalFile(ui.openedFiles.value(0));
        const QString page = loadInChromium(program, target);
        QVERIFY2(page.contains(landing), qPrintable(QStringLiteral("the browser ended on: ") + page.left(600)));
        QCOMPARE(farm->state(miner.ip).webLogins, 2);
        if (kind != Q905)
            QFile::remove(target.toLocalFile());
    }

    // A Q905 board whose challenge cannot be had: nothing opens, the reason is logged, the operator is told.
    void badChallengeTellsTheOperator_data() {
        QTest::addColumn<QByteArray>("reply"); // empty: nothing listens at the address
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << "获取随机数时发生错误: ";
        QTest::newRow("no auth") << QByteArray("{\"code\":\"0\"}") << "获取随机数时发生错误: ";
        QTest::newRow("no code") << QByteArray("{\n\"auth\": \"9f3a01c2\",\n}") << "获取随机数时发生错误: ";
        QTest::newRow("auth not text") << QByteArray("{\"auth\":7,\"code\":\"0\"}") << "获取随机数时发生错误: ";
        QTest::newRow("no board") << QByteArray() << "获取随机数时发生错误: ";
    }
    void badChallengeTellsTheOperator() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, reason);
        const QString ip = QStringLiteral("127.213.7.3");
        SimFarmOptions options;
        options.tesselPercent = 0;
        options.q905Percent = 100;
        if (reply.isEmpty())
            options.faults = {{SimFault::Refuse, ip, 0}};
        else
            options.challengeReplies = {{ip, reply}};
        QVERIFY(startFarm(options));

        QCOMPARE(open(ip, QStringLiteral("Q905")), std::optional<bool>(false));
        QVERIFY(ui.openedUrls.isEmpty());
        QCOMPARE(alerts(), QStringList{QStringLiteral("alert:无法打开矿机网页|") +
                                       (reply.isEmpty() ? QStringLiteral("矿机网页没有应答: @url")
                                                        : QStringLiteral("矿机的登录随机数无法读取"))});
        QVERIFY(logText().contains(QStringLiteral("打开外部浏览器异常，ip: ") + ip + QStringLiteral("  异常信息: ") +
                                   reason));
    }

    // A web server that never ends its answer, or trickles it: cut at the reply cap or the deadline, nothing opens,
    // and the operator reads why.
    void hostileWebServerTellsTheOperator_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("logged");
        QTest::newRow("Q905, endless challenge")
            << int(Q905) << int(SimHttpFault::Kind::Endless) << "矿机的登录随机数无法读取"
            << "reply larger than 262144 bytes";
        QTest::newRow("Q905, trickled challenge")
            << int(Q905) << int(SimHttpFault::Kind::Trickle) << "矿机网页没有应答: @url"
            << "no complete answer within 1 s";
        QTest::newRow("ordinary, endless login answer")
            << int(Ordinary) << int(SimHttpFault::Kind::Endless) << "矿机网页的回复过大: @url"
            << "reply larger than 262144 bytes";
    }
    void hostileWebServerTellsTheOperator() {
        QFETCH(int, kind);
        QFETCH(int, fault);
        QFETCH(QString, reason);
        QFETCH(QString, logged);
        SimFarmOptions options;
        options.tesselPercent = 50;
        options.q905Percent = 50;
        options.trickleIntervalMs = 20;
        QString error;
        const QList<SimMinerState> planned = SimFarm([&] {
                                                 SimFarmOptions plan = options;
                                                 plan.segments = {QStringLiteral("127.213.7.1-8")};
                                                 return plan;
                                             }())
                                                 .plannedStates(&error);
        SimMinerState miner;
        for (const SimMinerState &each : planned)
            if (each.kind == (kind == Q905 ? SimMinerKind::TesselQ905 : SimMinerKind::Tessel))
                miner = each;
        QVERIFY2(miner.isValid(), qPrintable(error));
        options.httpFaults = {{miner.ip, {SimHttpFault::Kind(fault), 200, {}, {}}}};
        QVERIFY(startFarm(options));
        WebClientOptions web{3000, 3000, 3000, 0, 0};
        web.deadlineMs = 1000;
        consoles().setWebOptions(web);

        const std::optional<bool> opened = open(miner.ip, miner.cpu);
        consoles().setWebOptions({3000, 3000, 3000, 0, 0});
        QCOMPARE(opened, std::optional<bool>(false));
        QVERIFY(ui.openedFiles.isEmpty());
        QVERIFY(ui.openedUrls.isEmpty());
        QCOMPARE(alerts(), QStringList{QStringLiteral("alert:无法打开矿机网页|") + reason});
        QVERIFY2(logText().contains(logged), qPrintable(logged));
    }

    // No browser to hand the page or the address to: the log says so without the token, the operator is told,
    // and a login page written for it does not stay behind.
    void noBrowser() {
        SimFarmOptions options;
        options.tesselPercent = 50;
        options.q905Percent = 50;
        QVERIFY(startFarm(options));

        ui.openUrlSucceeds = false;
        const SimMinerState q905 = firstOf(SimMinerKind::TesselQ905);
        QCOMPARE(open(q905.ip, q905.cpu), std::optional<bool>(false));
        QCOMPARE(ui.openedUrls.size(), 1);
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("无法打开 http://%1:%2\n").arg(q905.ip).arg(kHttpPort)));
        QVERIFY(!log.contains(QLatin1String("auth=")));
        QVERIFY(!log.contains(digest(QStringLiteral("vulk"))));

        ui.openLocalFileSucceeds = false;
        const SimMinerState ordinary = firstOf(SimMinerKind::Tessel);
        QCOMPARE(open(ordinary.ip, ordinary.cpu), std::optional<bool>(false));
        QCOMPARE(ui.openedFiles.size(), 1);
        QVERIFY(!QFile::exists(ui.openedFiles.first()));
        QCOMPARE(alerts(), QStringList(2, QStringLiteral("alert:无法打开矿机网页|没有可用的浏览器")));
    }

    // A page the program could not remove before it ended goes when it starts again.
    void leftoverPagesGoAtStart() {
        QString error;
        const QString page = AutoLoginPage::write(QUrl(QStringLiteral("http://127.213.7.1/dashboard.cgi")),
                                                  QStringLiteral("root"), QStringLiteral("vulk"), &error);
        QVERIFY2(QFile::exists(page), qPrintable(error));
        controller->onInit();
        QVERIFY(!QFile::exists(page));
        controller->onClose();
    }
};

RIGWELL_TEST_MAIN(TestMinerConsole)
#include "test_miner_console.moc"
