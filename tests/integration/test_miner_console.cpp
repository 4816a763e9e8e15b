#include "app/auto_login_page.h"
#include "app/default_login.h"
#include "browser_form.h"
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

    MinerConsoleOpener &consoles() { return controller->consoles(); }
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
        QCOMPARE(open(miner.ip, kind == NoCpu ? QString() : miner.cpu), std::optional<bool>(true));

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
        QCOMPARE(farm->state(miner.ip).webLogins, 1);
        const QString log = logText();
        QVERIFY(!log.contains(password));
        QVERIFY(!log.contains(digest(password)));
        QVERIFY(ui.messages.isEmpty());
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
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages.first().key, QStringLiteral("无法打开矿机网页"));
        QCOMPARE(ui.messages.first().params.value(0).second, ip);
        QVERIFY(logText().contains(QStringLiteral("打开外部浏览器异常，ip: ") + ip + QStringLiteral("  异常信息: ") +
                                   reason));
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
        QCOMPARE(ui.messages.size(), 2);
        QCOMPARE(ui.messages.last().key, QStringLiteral("无法打开矿机网页"));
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
