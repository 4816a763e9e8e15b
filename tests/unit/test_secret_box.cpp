/*
 * Checks SecretBox. seal gives a "sb1:"-prefixed text that open turns back into the plain text,
 * values without that exact prefix are read unchanged, and a sealed value that cannot be opened
 * yields an empty string. The tests also check the key file's permissions, size and location, and
 * that mask hides a password's length. libsodium is used directly to build a value sealed under a
 * different key.
 */
#include "app/secret_box.h"
#include "test_env.h"

#include <sodium.h>
#include <sys/stat.h>

namespace {

// A value as another installation (another key) would have sealed it.
QString sealWithAnotherKey(const QString &plain) {
    // A fresh random key that SecretBox has never seen.
    unsigned char key[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(key);
    const QByteArray message = plain.toUtf8();
    // Leaves room for the nonce followed by what crypto_secretbox_easy writes: the MAC, then one
    // ciphertext byte per message byte.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(message.data()),
                          message.size(), nonce, key);
    return QStringLiteral("sb1:") + QString::fromLatin1(out.toBase64());
}

} // namespace

class TestSecretBox : public QObject {
    Q_OBJECT
private slots:
    // sodium_init returns 0, or 1 when already initialised, and -1 on failure.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void sealedValuesOpenToThePlainText_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << "";
        QTest::newRow("default login") << "vulk";
        QTest::newRow("non-ascii") << "密码-pässwörd";
        QTest::newRow("long") << QString(5000, QLatin1Char('k'));
        // Plain text that already starts with the prefix is still sealed, not passed through, and
        // opens back to itself.
        QTest::newRow("looks sealed") << "sb1:abc";
    }

    void sealedValuesOpenToThePlainText() {
        QFETCH(QString, plain);
        const QString sealed = SecretBox::seal(plain);
        QVERIFY(SecretBox::isSealed(sealed));
        // Short texts can turn up in base64 by chance, and prefixed plain text shares the sealed
        // prefix, so the leak check runs only for the other rows.
        if (plain.size() >= 4 && !SecretBox::isSealed(plain))
            QVERIFY(!sealed.contains(plain));
        QCOMPARE(SecretBox::open(sealed), plain);
        QVERIFY(SecretBox::seal(plain) != sealed); // a fresh nonce every time
    }

    void keyFileIsPrivateToTheUser() {
        // Sealing once makes sure the key file exists before it is inspected.
        SecretBox::seal("x");
        const QByteArray path = QFile::encodeName(SecretBox::keyFilePath());
        struct stat info {};
        QCOMPARE(::stat(path.constData(), &info), 0);
        // The file must be readable and writable by the owner only, and exactly one secretbox key
        // long.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QCOMPARE(qint64(info.st_size), qint64(crypto_secretbox_KEYBYTES));
        QVERIFY(SecretBox::keyFilePath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    }

    void plainValuesOfOlderVersionsReadUnchanged_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("word") << "root";
        QTest::newRow("empty") << "";
        // Only "sb1:" at the very start marks a sealed value; another prefix or a leading blank
        // leaves the text plain.
        QTest::newRow("other prefix") << "sb2:AAAA";
        QTest::newRow("prefix not at start") << " sb1:AAAA";
    }

    void plainValuesOfOlderVersionsReadUnchanged() {
        QFETCH(QString, stored);
        QVERIFY(!SecretBox::isSealed(stored));
        QCOMPARE(SecretBox::open(stored), stored);
    }

    void unreadableSealedValuesComeBackEmpty_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("another key") << sealWithAnotherKey("pool-password");
        QTest::newRow("prefix only") << "sb1:";
        QTest::newRow("not base64") << "sb1:@@@@";
        // Ten bytes are fewer than the 24-byte nonce and 16-byte MAC that any sealed value
        // carries.
        QTest::newRow("too short") << "sb1:" + QString::fromLatin1(QByteArray(10, 'a').toBase64());
        const QString sealed = SecretBox::seal("pool-password");
        // Dropping 8 base64 characters cuts 6 bytes off the end, so authentication fails.
        QTest::newRow("truncated") << sealed.left(sealed.size() - 8);
    }

    void unreadableSealedValuesComeBackEmpty() {
        QFETCH(QString, stored);
        QCOMPARE(SecretBox::open(stored), QString());
    }

    void maskHidesEveryPassword() {
        QCOMPARE(SecretBox::mask(""), QString());
        // Any non-empty password becomes six asterisks whatever its length; an empty one stays
        // empty.
        QCOMPARE(SecretBox::mask("a"), QString("******"));
        QCOMPARE(SecretBox::mask("a-very-long-password"), QString("******"));
    }
};

RIGWELL_TEST_MAIN(TestSecretBox)
#include "test_secret_box.moc"
