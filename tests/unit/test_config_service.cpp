/*
 * Checks ConfigService start-up: restoring or forgetting the interface language, keeping the theme
 * mode out of HiCache, and the start-up network probe in every outcome. A probe that fails,
 * succeeds, is switched off or has an address that is not http or https must each still lead to
 * one later `ready` signal. Results are checked through the `ready` signal, `ConfigService::to()`
 * and the log file, which `init()` deletes before each test so each test reads only its own
 * entries. `cleanup()` points the probe back at the loopback test address after the tests that aim
 * it at a local server.
 */
#include "app/app_settings.h"
#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "app/translation_library.h"
#include "service/config_service.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Reads the log from the working directory; a missing file gives an empty string, so a test that
// logged nothing passes the "does not contain" checks.
QString logText() {
    QFile file(QStringLiteral("log_file1.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestConfigService : public QObject {
    Q_OBJECT
private slots:
    // Every test program starts with the probe on a loopback port, so one that starts the window sends nothing
    // beyond the machine; without that the probe asks the maker's home page.
    void testsKeepTheProbeOnLoopback() {
        // The address is read through the setting, so this holds only while `cleanup()` keeps
        // restoring it after each test.
        const QUrl url = ConfigService::probeUrl();
        QCOMPARE(url, QUrl(QString::fromLatin1(rigwell::test::kTestProbeUrl)));
        QVERIFY(QHostAddress(url.host()).isLoopback());
        QCOMPARE(AppSettings::startupProbe.get(), true);
        // The default must stay the public address while the test environment overrides the
        // current value; both checks together show the override is what keeps tests local.
        QCOMPARE(AppSettings::startupProbeUrl.defaultValue(), QStringLiteral("https://www.orvane.example/"));
    }

    // Deleting the log and the stored language, and clearing the active language, makes every test
    // start as a first run with nothing chosen.
    void init() {
        QFile::remove(QStringLiteral("log_file1.txt"));
        HiCache::getInstance()->remove(CacheKey::i18nKey);
        TranslationLibrary::instance()->setActiveLanguage(QString());
    }
    void cleanup() {
        // Probe tests aim the setting at a short-lived local port or at an ftp address; restoring
        // it keeps later tests from probing a port that is gone.
        AppSettings::startupProbeUrl.set(QString::fromLatin1(rigwell::test::kTestProbeUrl));
        HiCache::getInstance()->remove(CacheKey::startupProbeKey);
    }

    void startsInEnglishWithNothingStored() {
        ConfigService config;
        config.initLocale();
        QCOMPARE(TranslationLibrary::instance()->activeLanguage(), QStringLiteral("en"));
        // With nothing stored, the completion entry must be absent, unlike after a stored choice
        // in the next test.
        QVERIFY(!logText().contains(QStringLiteral("初始化语言完毕")));
    }

    void chosenLanguageSurvivesARestart() {
        ConfigService config;
        config.chooseLanguage(QStringLiteral("zh"));
        QCOMPARE(HiCache::getInstance()->getString(CacheKey::i18nKey), std::optional<QString>(QStringLiteral("zh")));
        // The zh table's text comes back at once, so choosing a language takes effect without a
        // restart.
        QCOMPARE(Translate::text(QStringLiteral("确认删除")), QStringLiteral("确认删除 ?"));
        // Clearing the active language and building a fresh, parentless ConfigService stands in
        // for a restart, so `zh` can only come from the stored key.
        TranslationLibrary::instance()->setActiveLanguage(QString());
        ConfigService(nullptr).initLocale();
        QCOMPARE(TranslationLibrary::instance()->activeLanguage(), QStringLiteral("zh"));
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("] 切换语言 zh\n")));
        QVERIFY(log.contains(QStringLiteral("] 初始化语言完毕 zh\n")));
    }

    void systemChoiceForgetsTheStoredLanguage() {
        // German has no translation table here, so following the system language must end in
        // English.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ConfigService config;
        // Switching to zh first means the English result below comes from the system choice, not
        // from the starting state.
        config.onLocaleUpdate(QStringLiteral("zh"));
        config.chooseLanguage(QStringLiteral("system"));
        QCOMPARE(HiCache::getInstance()->getString(CacheKey::i18nKey), std::nullopt);
        // A language without a table shows English.
        QCOMPARE(Translate::text(QStringLiteral("确认删除")), QStringLiteral("Confirm to delete?"));
        config.initLocale(); // next start
        QCOMPARE(TranslationLibrary::instance()->activeLanguage(), QStringLiteral("en"));
    }

    void themeModeIsKeptApartFromTheSettingsStore() {
        ConfigService config;
        config.getTheme();
        QCOMPARE(config.savedThemeMode, std::nullopt);
        config.saveThemeMode(QStringLiteral("dark"));
        ConfigService next;
        next.getTheme();
        QCOMPARE(next.savedThemeMode, std::optional<QString>(QStringLiteral("dark")));
        // The mode survives into a new instance yet no `themeMode` key exists in HiCache, so it is
        // kept in a separate store.
        QVERIFY(!HiCache::getInstance()->contains(QStringLiteral("themeMode")));
    }

    void probeFailureIsLoggedAndStartUpGoesOn_data() {
        // The two rows cover both failure paths: a connection that is accepted but never answered,
        // which only the time-out ends, and a closed port that refuses at once.
        QTest::addColumn<bool>("silentServer");
        QTest::newRow("server never answers") << true;
        QTest::newRow("connection refused") << false;
    }
    void probeFailureIsLoggedAndStartUpGoesOn() {
        QFETCH(bool, silentServer);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        // Holding the accepted sockets keeps each connection open, so the probe cannot see a close
        // and must wait for its time-out.
        QList<QTcpSocket *> held; // accepted and never answered
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                held << socket;
        });
        // The port is read before closing, so the refused row aims at a port that was just free
        // and now has no listener.
        const quint16 port = server.serverPort();
        if (!silentServer)
            server.close();

        ConfigService config;
        AppSettings::startupProbeUrl.set(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QSignalSpy ready(&config, &ConfigService::ready);
        QElapsedTimer clock;
        clock.start();
        config.init();
        // Zero here shows `ready` is never sent from inside `init()`, even when the connection is
        // refused at once.
        QCOMPARE(ready.size(), 0); // init returns before the probe is over
        QVERIFY(ready.wait(10000));
        // Both rows must end well under 5 s: a refusal returns at once, and the silent row is cut
        // off by the probe's time-out.
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(ConfigService::to(), &config);
        // Builds the expected entry: the bracket that closes the log prefix, the failure text, the
        // probe address, then one space before the reason.
        const QString line =
            QStringLiteral("] 请求网络失败:") + ConfigService::probeUrl().toString() + QLatin1Char(' ');
        // Exactly one entry, because the log was deleted in `init()` and a probe that failed twice
        // would show up here.
        QCOMPARE(logText().count(line), 1);
        if (silentServer) {
            // Qt's transfer time-out runs on a coarse timer, which may fire up to 5 % early.
            QVERIFY(clock.elapsed() >= ConfigService::probeTimeoutMs * 9 / 10);
            QVERIFY(logText().contains(line + QStringLiteral("timed out after 3000 ms")));
        }
    }

    // An answer is all the probe needs: a page that never ends is not waited for (nor kept).
    void probeSuccessLogsNothing_data() {
        // A page of known length and a page that streams forever with no length; both must count
        // as a success.
        QTest::addColumn<bool>("endless");
        QTest::newRow("short page") << false;
        QTest::newRow("page without end") << true;
    }
    void probeSuccessLogsNothing() {
        QFETCH(bool, endless);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        QTimer filler;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            // The lambda uses the socket as its context, so it is dropped when the socket is
            // destroyed; `endless` and `filler` are captured by reference and outlive the
            // connection.
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                socket->readAll();
                if (!endless) {
                    // A Content-Length of 2 matches the two-byte body `ok`, so the reply ends
                    // cleanly.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                    return;
                }
                // With no Content-Length and `Connection: close`, the body only ends when the
                // server closes, which the endless row never does.
                socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                connect(&filler, &QTimer::timeout, socket, [socket] {
                    // The 1 ms timer adds 64 KiB only while less than 1 MiB is queued, which keeps
                    // the stream going without letting the buffer grow without bound.
                    if (socket->bytesToWrite() < 1024 * 1024)
                        socket->write(QByteArray(64 * 1024, 'x'));
                });
                filler.start(1);
            });
        });
        ConfigService config;
        AppSettings::startupProbeUrl.set(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
        QSignalSpy ready(&config, &ConfigService::ready);
        config.init();
        QVERIFY(ready.wait(10000));
        // A probe that waited for the endless body to end would run into its time-out and log a
        // failure here.
        QVERIFY2(!logText().contains(QStringLiteral("请求网络失败")), qPrintable(logText()));
    }

    // Switched off for an isolated farm network: start-up goes on at once and nothing is sent; an address that is
    // not a web one is not asked either.
    void probeThatIsOffOrNoWebAddressSendsNothing_data() {
        QTest::addColumn<bool>("on");
        // `{port}` is replaced with the listening server's port in both the address and the
        // expected log text.
        QTest::addColumn<QString>("address"); // {port}: the listening server's
        QTest::addColumn<QString>("logged");
        QTest::newRow("switched off") << false << "http://127.0.0.1:{port}/"
                                      << "启动网络探测已关闭";
        QTest::newRow("not a web address") << true << "ftp://127.0.0.1:{port}/"
                                           << "请求网络失败:ftp://127.0.0.1:{port}/ not an http or https address";
    }
    void probeThatIsOffOrNoWebAddressSendsNothing() {
        QFETCH(bool, on);
        QFETCH(QString, address);
        QFETCH(QString, logged);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        const QString port = QString::number(server.serverPort());
        // The probe switch is set before ConfigService is built; the last row sets it back to on.
        AppSettings::startupProbe.set(on);
        AppSettings::startupProbeUrl.set(QString(address).replace(QStringLiteral("{port}"), port));
        ConfigService config;
        QSignalSpy ready(&config, &ConfigService::ready);
        config.init();
        QCOMPARE(ready.size(), 0); // still after init returns, as with the probe
        // Two seconds is enough, because nothing goes over the network in either row.
        QVERIFY(ready.wait(2000));
        QCOMPARE(ConfigService::to(), &config);
        // No `newConnection` handler is attached, so any connection made since `listen` would
        // still be pending and would make this return true.
        QVERIFY(!server.waitForNewConnection(200));
        QVERIFY2(logText().contains(QString(logged).replace(QStringLiteral("{port}"), port)), qPrintable(logText()));
    }
};

RIGWELL_TEST_MAIN(TestConfigService)
#include "test_config_service.moc"
