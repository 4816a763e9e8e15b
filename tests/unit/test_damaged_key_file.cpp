#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "app/hi_constant.h"
#include "app/secret_box.h"
#include "db/hi_db_manager.h"
#include "db/login_credentials_dao.h"
#include "db/scan_ip_dao.h"
#include "service/place_service.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

// A key file that is there but cannot be used: pool passwords and login credentials both refuse to store, with
// the same clear error, and the file is never replaced (sealed values may depend on it). This program never
// loads a good key first, so every case meets the damaged file.
class TestDamagedKeyFile : public QObject {
    Q_OBJECT

    void writeKeyFile(const QByteArray &content) {
        QDir().mkpath(QFileInfo(SecretBox::keyFilePath()).absolutePath());
        QFile file(SecretBox::keyFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QByteArray keyFileContent() {
        QFile file(SecretBox::keyFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    void passwordsAreRefusedAndTheKeyFileKept_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("too short") << QByteArray(16, 'k');
        QTest::newRow("too long") << QByteArray(33, 'k');
    }
    void passwordsAreRefusedAndTheKeyFileKept() {
        QFETCH(QByteArray, content);
        writeKeyFile(content);

        // Pool passwords (settings store).
        ScanIpDao addresses(HiDBManager::openAt(QStringLiteral("keys.db")));
        PlaceService places(&addresses);
        places.init();
        const PoolModel pool{QStringLiteral("p1"),
                             QStringLiteral("main"),
                             QStringLiteral("acct"),
                             QStringLiteral("stratum+tcp://pool.example:3333"),
                             std::nullopt,
                             std::nullopt,
                             QStringLiteral("secret")};
        try {
            places.pools().addPool(pool);
            QFAIL("a pool password must not be stored without a usable key");
        } catch (const SecretKeyError &e) {
            QVERIFY2(e.message().contains(SecretBox::keyFilePath()), qPrintable(e.message()));
        }
        QVERIFY(places.pools().poolList().isEmpty());
        QVERIFY(!HiCache::getInstance()->contains(QLatin1String(CacheKey::poolSettingKey)));

        // Login credentials (database).
        LoginCredentialsDao logins(HiDBManager::openAt(QStringLiteral("keys.db")));
        LoginCredentialsModel login;
        login.machineType = QStringLiteral("1");
        login.username = QStringLiteral("root");
        login.password = QStringLiteral("secret");
        QVERIFY_THROWS_EXCEPTION(SecretKeyError, logins.saveLoginCredentials(login));
        QCOMPARE(logins.getLoginCredentials(QStringLiteral("1")).username, std::nullopt);

        // Opening a sealed value neither creates nor replaces the key.
        QCOMPARE(SecretBox::open(QStringLiteral("sb1:") + QString::fromLatin1(QByteArray(60, 'a').toBase64())),
                 QString());
        QCOMPARE(keyFileContent(), content);
    }

    // Without a key file, opening a sealed value does not create one: a new key would make every value sealed
    // with the lost one unreadable for good, silently.
    void openingWithoutAKeyFileCreatesNone() {
        QFile::remove(SecretBox::keyFilePath());
        QCOMPARE(SecretBox::open(QStringLiteral("sb1:") + QString::fromLatin1(QByteArray(60, 'a').toBase64())),
                 QString());
        QVERIFY(!QFile::exists(SecretBox::keyFilePath()));
    }
};

RIGWELL_TEST_MAIN(TestDamagedKeyFile)
#include "test_damaged_key_file.moc"
