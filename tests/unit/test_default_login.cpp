/*
 * Checks the default login: a factory user and password until set() replaces them, the password
 * stored in the settings cache only in sealed form, and resolve() filling the empty fields of
 * stored credentials from the defaults.
 */
#include "app/default_login.h"
#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "test_env.h"

class TestDefaultLogin : public QObject {
    Q_OBJECT
private slots:
    // The cache is prepared once, before any test reads or writes the defaults.
    void initTestCase() { HiCache::preInit(); }

    void factoryLoginUntilTheOperatorChangesIt() {
        QCOMPARE(DefaultLogin::user(), QStringLiteral("root"));
        QCOMPARE(DefaultLogin::password(), QStringLiteral("vulk"));
        DefaultLogin::set("admin", "s3cret");
        QCOMPARE(DefaultLogin::user(), QStringLiteral("admin"));
        QCOMPARE(DefaultLogin::password(), QStringLiteral("s3cret"));
        const QString atRest = *HiCache::getInstance()->getString(CacheKey::defaultLoginPasswordKey);
        // At rest the password has the sb1: sealed prefix and does not contain the plain text.
        QVERIFY(atRest.startsWith("sb1:"));
        QVERIFY(!atRest.contains("s3cret"));
    }

    void storedCredentialsWinFieldByField() {
        DefaultLogin::set("root", "vulk");
        LoginCredentialsModel stored;
        stored.username = "ops";
        stored.password = "";
        const LoginCredentialsModel resolved = DefaultLogin::resolve(stored);
        QCOMPARE(resolved.username, QStringLiteral("ops"));
        // The empty stored password falls back to the default, while the stored username wins.
        QCOMPARE(resolved.password, QStringLiteral("vulk"));
        // Empty credentials take the default user.
        QCOMPARE(DefaultLogin::resolve({}).username, QStringLiteral("root"));
    }
};

RIGWELL_TEST_MAIN(TestDefaultLogin)
#include "test_default_login.moc"
