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

namespace {

QString logText() {
    QFile file(QStringLiteral("log_file1.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestConfigService : public QObject {
    Q_OBJECT
private slots:
    // Nothing in this test may reach beyond the machine, not even by mistake.
    void initTestCase() { ConfigService::setDefaultProbeUrl(QUrl(QStringLiteral("http://127.0.0.1:9/"))); }

    void init() {
        QFile::remove(QStringLiteral("log_file1.txt"));
        HiCache::getInstance()->remove(CacheKey::i18nKey);
        TranslationLibrary::instance()->setActiveLanguage(QString());
    }

    void startsInEnglishWithNothingStored() {
        ConfigService config;
        config.initLocale();
        QCOMPARE(TranslationLibrary::instance()->activeLanguage(), QStringLiteral("en"));
        QVERIFY(!logText().contains(QStringLiteral("初始化语言完毕")));
    }

    void chosenLanguageSurvivesARestart() {
        ConfigService config;
        config.chooseLanguage(QStringLiteral("zh"));
        QCOMPARE(HiCache::getInstance()->getString(CacheKey::i18nKey), std::optional<QString>(QStringLiteral("zh")));
        QCOMPARE(Translate::text(QStringLiteral("确认删除")), QStringLiteral("确认删除 ?"));
        TranslationLibrary::instance()->setActiveLanguage(QString());
        ConfigService(nullptr).initLocale();
        QCOMPARE(TranslationLibrary::instance()->activeLanguage(), QStringLiteral("zh"));
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("] 切换语言 zh\n")));
        QVERIFY(log.contains(QStringLiteral("] 初始化语言完毕 zh\n")));
    }

    void systemChoiceForgetsTheStoredLanguage() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ConfigService config;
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
        QVERIFY(!HiCache::getInstance()->contains(QStringLiteral("themeMode")));
    }

    void probeFailureIsLoggedAndStartUpGoesOn_data() {
        QTest::addColumn<bool>("silentServer");
        QTest::newRow("server never answers") << true;
        QTest::newRow("connection refused") << false;
    }
    void probeFailureIsLoggedAndStartUpGoesOn() {
        QFETCH(bool, silentServer);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        QList<QTcpSocket *> held; // accepted and never answered
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                held << socket;
        });
        const quint16 port = server.serverPort();
        if (!silentServer)
            server.close();

        ConfigService config;
        config.probeUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QSignalSpy ready(&config, &ConfigService::ready);
        QElapsedTimer clock;
        clock.start();
        config.init();
        QCOMPARE(ready.size(), 0); // init returns before the probe is over
        QVERIFY(ready.wait(10000));
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(ConfigService::to(), &config);
        const QString line = QStringLiteral("] 请求网络失败:") + config.probeUrl.toString() + QLatin1Char(' ');
        QCOMPARE(logText().count(line), 1);
        if (silentServer) {
            // Qt's transfer time-out runs on a coarse timer, which may fire up to 5 % early.
            QVERIFY(clock.elapsed() >= ConfigService::probeTimeoutMs * 9 / 10);
            QVERIFY(logText().contains(line + QStringLiteral("timed out after 3000 ms")));
        }
    }

    void probeSuccessLogsNothing() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
        ConfigService config;
        config.probeUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
        QSignalSpy ready(&config, &ConfigService::ready);
        config.init();
        QVERIFY(ready.wait(5000));
        QVERIFY(!logText().contains(QStringLiteral("请求网络失败")));
    }
};

RIGWELL_TEST_MAIN(TestConfigService)
#include "test_config_service.moc"
