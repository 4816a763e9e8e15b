/*
 * Checks the web-console login helpers: parsing a board's challenge reply, building the token,
 * building console, dashboard and challenge addresses, and writing the auto-login page. Parsing
 * tests go by status and body alone, and address tests read the result back through QUrl and
 * QUrlQuery. Page tests use the test helper BrowserForm to read the generated HTML back as a
 * browser would. The file tests check that each page is owner-only and unique, and that
 * `removeAll()` deletes only pages.
 */
#include "app/auto_login_page.h"
#include "browser_form.h"
#include "miner/console_login.h"
#include "test_env.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrlQuery>

// The pieces of the web-console login: reading a Q905 board's challenge, the token, the addresses, and the local
// auto-login page with its private, short-lived file.
class TestConsoleLogin : public QObject {
    Q_OBJECT

    static constexpr QFile::Permissions kGroupOrOther =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

private slots:
    // An empty expected challenge marks a refused reply; `error` holds only the start of the
    // reason, since the rest comes from the parser.
    void challengeReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("challenge"); // empty: refused
        QTest::addColumn<QString>("error");     // how the reason starts

        // A comma after the last member is accepted, which strict JSON would reject.
        QTest::newRow("loose, as the boards write it")
            << 200 << QByteArray("{\n    \"auth\": \"9f3a01c2\",\n    \"code\": \"0\",\n}\n") << "9f3a01c2"
            << "";
        QTest::newRow("text around the object") << 200 << QByteArray("ok {\"code\":\"0\",\"auth\":\"ab\"} bye") << "ab"
                                                << "";
        QTest::newRow("blanks inside the value are dropped")
            << 200 << QByteArray("{\"auth\":\"a b\tc\",\"code\":\"0\"}") << "abc"
            << "";
        // A status other than 200 is refused even with a valid body, and its reason names the
        // status.
        QTest::newRow("other status") << 500 << QByteArray("{\"auth\":\"ab\",\"code\":\"0\"}") << ""
                                      << "获取随机数失败，状态码: 500";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << ""
                                  << "获取随机数时发生错误: ";
        QTest::newRow("broken JSON") << 200 << QByteArray("{\"auth\":\"ab\" \"code\":\"0\"}") << ""
                                     << "获取随机数时发生错误: ";
        QTest::newRow("empty body") << 200 << QByteArray() << ""
                                    << "获取随机数时发生错误: ";
        QTest::newRow("no auth") << 200 << QByteArray("{\"code\":\"0\"}") << ""
                                 << "获取随机数时发生错误: ";
        QTest::newRow("no code") << 200 << QByteArray("{\"auth\":\"ab\"}") << ""
                                 << "获取随机数时发生错误: ";
        // Both `auth` and `code` must be strings; a number in either is refused like a missing
        // member.
        QTest::newRow("auth a number") << 200 << QByteArray("{\"auth\":12,\"code\":\"0\"}") << ""
                                       << "获取随机数时发生错误: ";
        QTest::newRow("code a number") << 200 << QByteArray("{\"auth\":\"ab\",\"code\":0}") << ""
                                       << "获取随机数时发生错误: ";
    }
    void challengeReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, challenge);
        QFETCH(QString, error);
        const ConsoleLogin::Challenge parsed = ConsoleLogin::parseChallenge(status, body);
        QCOMPARE(parsed.auth, challenge);
        // `ok()` must agree with the expected error: a result is accepted exactly when no reason
        // is expected.
        QCOMPARE(parsed.ok(), error.isEmpty());
        QVERIFY2(error.isEmpty() || parsed.error.startsWith(error), qPrintable(parsed.error));
        // Where the expected prefix ends in ": ", a non-empty reason must follow it.
        if (!error.isEmpty() && error.endsWith(QLatin1String(": ")))
            QVERIFY(parsed.error.size() > error.size()); // the reason follows
    }

    // SHA-256("abc") begins ba7816bf8f01cfea414140de; the challenge goes first.
    void tokenIsChallengeAndDigestPrefix() {
        // The 6-character challenge plus 24 digest characters gives 30 characters.
        QCOMPARE(ConsoleLogin::token(QStringLiteral("c0ffee"), QStringLiteral("abc")),
                 QStringLiteral("c0ffeeba7816bf8f01cfea414140de"));
        // An empty challenge leaves just the 24 digest characters.
        QCOMPARE(ConsoleLogin::token(QString(), QStringLiteral("vulk")).size(), 24);
    }

    // Whatever the board puts in its challenge stays the auth value: no other query item, path or fragment.
    void consoleUrlKeepsTokenInsideAuth_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("hex") << "9f3a01c2ba7816bf8f01cfea414140de";
        QTest::newRow("query delimiters") << "ab&admin=1&auth=x";
        QTest::newRow("fragment and path") << "ab#/evil/../x?y";
        QTest::newRow("percent, plus and blank") << "a%41+b c";
        QTest::newRow("non-ASCII") << QStringLiteral("挑战");
    }
    void consoleUrlKeepsTokenInsideAuth() {
        QFETCH(QString, token);
        const QUrl url = ConsoleLogin::consoleUrl(QStringLiteral("127.213.7.9"), 18081, token);
        QVERIFY(url.isValid());
        QCOMPARE(url.host(), QStringLiteral("127.213.7.9"));
        QCOMPARE(url.port(), 18081);
        QVERIFY(url.path().isEmpty());
        QVERIFY(!url.hasFragment());
        const QUrlQuery query(url);
        // Exactly one query item means delimiters such as `&admin=1` stayed inside the value
        // instead of adding items.
        QCOMPARE(query.queryItems().size(), 1);
        // Fully decoding the value must give back the token unchanged, including `%`, `+`, blanks
        // and non-ASCII.
        QCOMPARE(query.queryItemValue(QStringLiteral("auth"), QUrl::FullyDecoded), token);
        // The encoded form must have no path before `?`, so nothing in the token leaked into the
        // path.
        QVERIFY(url.toString(QUrl::FullyEncoded).startsWith(QLatin1String("http://127.213.7.9:18081?auth=")));
    }

    void addressesUseTheDefaultPortQuietly() {
        // Port 80 is left out of the text, while 8080 below is kept.
        QCOMPARE(ConsoleLogin::consoleUrl(QStringLiteral("10.0.0.5"), 80, QStringLiteral("ab")).toString(),
                 QStringLiteral("http://10.0.0.5?auth=ab"));
        QCOMPARE(ConsoleLogin::dashboardUrl(QStringLiteral("10.0.0.5"), 80).toString(),
                 QStringLiteral("http://10.0.0.5/dashboard.cgi"));
        // The number passed in is written unchanged as `num`.
        QCOMPARE(ConsoleLogin::challengeUrl(QStringLiteral("10.0.0.5"), 8080, 1700000000123).toString(),
                 QStringLiteral("http://10.0.0.5:8080/get_auth.cgi?num=1700000000123"));
        // A host containing a slash and a blank must give an invalid address rather than one with
        // a path.
        QVERIFY(!ConsoleLogin::serverUrl(QStringLiteral("10.0.0.5/x y"), 80).isValid());
    }

    // Markup in a login or an address is carried as text: the parser reads back exactly what went in.
    void pageCarriesValuesAsText_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("factory") << "root"
                                 << "vulk";
        QTest::newRow("markup") << "a\"b<c>&'d"
                                << "\"/><script>alert(1)</script>";
        QTest::newRow("entities and non-ASCII") << "&amp;&#39;" << QStringLiteral("密码 %20+");
    }
    void pageCarriesValuesAsText() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        const QUrl action(QStringLiteral("http://127.213.7.9:18081/dashboard.cgi"));
        // The page is read back as a browser would read it, so this checks the markup a browser
        // sees, not just the raw text.
        const rigwell::test::BrowserForm form =
            rigwell::test::BrowserForm::read(AutoLoginPage::html(action, user, password));
        QVERIFY2(form.error.isEmpty(), qPrintable(form.error));
        QCOMPARE(form.id, QStringLiteral("autoLoginForm"));
        QCOMPARE(form.method, QStringLiteral("post"));
        QCOMPARE(form.action, action.toString());
        const QList<QPair<QString, QString>> inputs{{"username", user}, {"password", password}};
        // The inputs must come back in order, username then password, with the exact values that
        // went in.
        QCOMPARE(form.inputs, inputs);
        QVERIFY(form.submitsItself);
    }

    // Each page is a new file, private from its creation, in a private folder; a folder left open is closed again.
    void pagesArePrivateAndNeverShared() {
        QString error;
        const QString dir = AutoLoginPage::folder(&error);
        QVERIFY2(!dir.isEmpty(), qPrintable(error));
        // Opening the folder to others on purpose lets the checks below prove that writing a page
        // closes it again.
        QVERIFY(QFile::setPermissions(dir, QFile::permissions(dir) | QFile::ReadOther | QFile::ExeOther));

        const QUrl action(QStringLiteral("http://127.213.7.9/dashboard.cgi"));
        const QString first = AutoLoginPage::write(action, QStringLiteral("root"), QStringLiteral("vulk"), &error);
        const QString second = AutoLoginPage::write(action, QStringLiteral("root"), QStringLiteral("other"), &error);
        QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(error));
        // Two pages with the same address and user still get different paths.
        QVERIFY(first != second);
        QCOMPARE(QFileInfo(first).absolutePath(), dir);
        QVERIFY(dir.startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/')));
        // Masking with `kGroupOrOther` must leave no bits, for the folder as well as each page.
        QCOMPARE(QFile::permissions(dir) & kGroupOrOther, QFile::Permissions());
        for (const QString &page : {first, second}) {
            QCOMPARE(QFile::permissions(page) & kGroupOrOther, QFile::Permissions());
            QVERIFY(QFile::permissions(page) & QFile::ReadOwner);
        }
        QFile file(first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The second input is the password, which the first page must hold as written.
        QCOMPARE(rigwell::test::BrowserForm::read(QString::fromUtf8(file.readAll())).inputs.value(1).second,
                 QStringLiteral("vulk"));

        // Only the pages go at the next start; anything else in the folder stays.
        QFile other(dir + QStringLiteral("/notes.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // Two is the number of pages written; the other file in the folder is neither counted nor
        // removed.
        QCOMPARE(AutoLoginPage::removeAll(), 2);
        QVERIFY(!QFile::exists(first) && !QFile::exists(second));
        QVERIFY(other.exists());
    }
};

RIGWELL_TEST_MAIN(TestConsoleLogin)
#include "test_console_login.moc"
