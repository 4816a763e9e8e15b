/*
 * Checks that text reported by a miner becomes a single file-name component. safe() replaces
 * separators, drive colons, control and refused characters, and trailing dots and spaces with
 * underscores, and turns empty text into one underscore. fitted() cuts text that is over a byte
 * budget down to whole UTF-8 characters, followed by "~" and an 8-character hash of the full text.
 * The last test writes a file named from such parts into a temporary folder and checks that it
 * lands there.
 */
#include "app/file_name_part.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Names made from what a miner reports must stay inside their folder.
class TestFileNamePart : public QObject {
    Q_OBJECT

private slots:
    void eachPartStaysOneName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary text") << "TS1266-02014c3e"
                                       << "TS1266-02014c3e";
        QTest::newRow("Chinese farm name") << "一号矿场"
                                           << "一号矿场";
        // Each slash becomes an underscore while the dots stay, so the result is one name and not
        // a path.
        QTest::newRow("separators") << "../../etc/passwd"
                                    << ".._.._etc_passwd";
        QTest::newRow("backslash and drive") << "C:\\Windows"
                                             << "C__Windows";
        // A name made only of dots is replaced in full, since "." or ".." alone would name a
        // folder.
        QTest::newRow("parent folder") << ".."
                                       << "__";
        QTest::newRow("current folder") << "."
                                        << "_";
        QTest::newRow("empty") << ""
                               << "_";
        // The string is split so that \x7f does not take the following d as one more hex digit.
        QTest::newRow("control characters") << QString("a\nb\tc\x7f"
                                                       "d")
                                            << "a_b_c_d";
        QTest::newRow("refused characters") << "a<b>c:d\"e|f?g*h"
                                            << "a_b_c_d_e_f_g_h";
        QTest::newRow("trailing dot") << "farm."
                                      << "farm_";
        QTest::newRow("trailing space") << "farm "
                                        << "farm_";
    }
    void eachPartStaysOneName() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(FileNamePart::safe(text), expected);
    }

    // A part cut to a number of bytes keeps whole characters and ends in "~" and a hash of the whole text.
    void fittedPartsKeepWholeCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("kept"); // the beginning kept; empty: the text comes back unchanged
        QTest::newRow("fits exactly") << QString(20, QChar(u'a')) << 20 << QString();
        // 21 bytes against a budget of 20: "~" and the 8 hash characters use 9 bytes, which leaves
        // 11 for the text.
        QTest::newRow("one byte over") << QString(21, QChar(u'a')) << 20 << QString(11, QChar(u'a'));
        // Each character is 3 UTF-8 bytes; the 11 bytes left hold three whole characters (9 bytes)
        // and no partial fourth.
        QTest::newRow("three bytes a character") << QString(10, QChar(u'型')) << 20 << QStringLiteral("型型型");
    }
    void fittedPartsKeepWholeCharacters() {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QString, kept);
        const QString part = FileNamePart::fitted(text, maxBytes);
        if (kept.isEmpty()) {
            QCOMPARE(part, text);
            return;
        }
        QVERIFY(part.toUtf8().size() <= maxBytes);
        QCOMPARE(part.section(QLatin1Char('~'), 0, 0), kept);
        QCOMPARE(part.section(QLatin1Char('~'), 1).size(), 8);
        // A change past the kept beginning still changes the hash, so two long texts with the same
        // start give different parts.
        QVERIFY(FileNamePart::fitted(text + QLatin1Char('b'), maxBytes) != part);
    }

    // Whatever the miner says, the file lands in the folder it was meant for.
    void aFileNamedFromHostileTextStaysInItsFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name =
            "TesselMinerLog_" + FileNamePart::safe("../../x") + "_" + FileNamePart::safe("/tmp/y") + ".txt";
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A single entry with exactly the given name shows that no separator made a subfolder or
        // left the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    }
};

RIGWELL_TEST_MAIN(TestFileNamePart)
#include "test_file_name_part.moc"
