/*
 * Tests the parts of log monitoring that can be checked offline. frequencyError and cycleError
 * return a message for bad input, or nothing when the text is accepted. cronExpressionFor turns a
 * frequency and a start time into a schedule that CronExpression::parse must accept.
 * MonitorLogFile builds day folders and file names, formats each block and appends it. Its append,
 * createDirectoryIfNotExists and checkWritable calls yield a false value on success and a true
 * value on failure.
 */
#include "controller/monitor_log_controller.h"
#include "engine/monitor_log_file.h"
#include "engine/monitor_log_job.h"
#include "test_env.h"

#include <QTemporaryDir>

// The pieces of log monitoring that need no miner: the field checks, the schedule of a frequency and the files.
class TestMonitorLogParts : public QObject {
    Q_OBJECT

private slots:
    // A frequency must be a whole number from 1 to 3600. Blank text gets the required message and
    // non-numeric text gets the number message. Fractions, negatives and numbers beyond the
    // integer range get the range message.
    void fieldMessages_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("frequency 1") << "frequency"
                                     << "1"
                                     << "";
        QTest::newRow("frequency 3600") << "frequency"
                                        << "3600"
                                        << "";
        QTest::newRow("frequency empty") << "frequency"
                                         << ""
                                         << "该字段为必填项";
        QTest::newRow("frequency blank") << "frequency"
                                         << "  "
                                         << "该字段为必填项";
        QTest::newRow("frequency letters") << "frequency"
                                           << "12s"
                                           << "请输入数字";
        QTest::newRow("frequency 0") << "frequency"
                                     << "0"
                                     << "请输入1-3600之间的数字";
        QTest::newRow("frequency 3601") << "frequency"
                                        << "3601"
                                        << "请输入1-3600之间的数字";
        QTest::newRow("frequency negative") << "frequency"
                                            << "-5"
                                            << "请输入1-3600之间的数字";
        QTest::newRow("frequency fraction") << "frequency"
                                            << "1.5"
                                            << "请输入1-3600之间的数字";
        QTest::newRow("frequency huge") << "frequency"
                                        << "99999999999999999999"
                                        << "请输入1-3600之间的数字";
        // A cycle must be a whole number from 50 to 5000, checked the same way.
        QTest::newRow("cycle 50") << "cycle"
                                  << "50"
                                  << "";
        QTest::newRow("cycle 5000") << "cycle"
                                    << "5000"
                                    << "";
        QTest::newRow("cycle 49") << "cycle"
                                  << "49"
                                  << "请输入50-5000之间的数字";
        QTest::newRow("cycle 5001") << "cycle"
                                    << "5001"
                                    << "请输入50-5000之间的数字";
        QTest::newRow("cycle fraction") << "cycle"
                                        << "60.5"
                                        << "请输入50-5000之间的数字";
        QTest::newRow("cycle text") << "cycle"
                                    << "many"
                                    << "请输入数字";
    }
    void fieldMessages() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const std::optional<QString> error = field == QLatin1String("cycle")
                                                 ? MonitorLogController::cycleError(text)
                                                 : MonitorLogController::frequencyError(text);
        // No message means the text is accepted, so it is compared as an empty string.
        QCOMPARE(error.value_or(QString()), message);
    }

    // From a 10:23:41 start, frequencies under a minute become a six-field schedule every N
    // seconds.
    void scheduleOfAFrequency_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("expression");
        // Started at 10:23:41.
        QTest::newRow("30 s") << 30 << "*/30 * * * * *";
        QTest::newRow("59 s") << 59 << "*/59 * * * * *";
        // From 60 to 3599 seconds the schedule fires at the start second, 41, every N/60 minutes
        // rounded down, so 90 gives every 1 minute.
        QTest::newRow("60 s") << 60 << "41 */1 * * * *";
        QTest::newRow("90 s rounds down") << 90 << "41 */1 * * * *";
        QTest::newRow("3599 s") << 3599 << "41 */59 * * * *";
        // An hour switches to five fields, firing at the start minute, 23, every hour.
        QTest::newRow("3600 s: five fields") << 3600 << "23 */1 * * *";
    }
    void scheduleOfAFrequency() {
        QFETCH(int, seconds);
        QFETCH(QString, expression);
        const QDateTime started(QDate(2026, 3, 2), QTime(10, 23, 41));
        const QString built = MonitorLogJob::cronExpressionFor(seconds, started);
        QCOMPARE(built, expression);
        // Both the five-field and six-field forms must parse.
        QVERIFY(CronExpression::parse(built));
    }

    void fileNamesKeepTheirPatternAndFolder_data() {
        QTest::addColumn<QString>("dna");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        // The prefix, ip, chip id and model are joined with underscores and end in .txt.
        QTest::newRow("ordinary") << "02014c3e"
                                  << "TS1266"
                                  << "TesselMinerLog_127.0.0.9_02014c3e_TS1266.txt";
        // Empty parts leave their underscores next to each other.
        QTest::newRow("empty cells") << ""
                                     << ""
                                     << "TesselMinerLog_127.0.0.9__.txt";
        // Slashes and line breaks become underscores, so no path separator stays in the name while
        // the dots remain.
        QTest::newRow("separators") << "../../x"
                                    << "a/b"
                                    << "TesselMinerLog_127.0.0.9_.._.._x_a_b.txt";
        QTest::newRow("line break") << "d\nna"
                                    << "t"
                                    << "TesselMinerLog_127.0.0.9_d_na_t.txt";
    }
    void fileNamesKeepTheirPatternAndFolder() {
        QFETCH(QString, dna);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QCOMPARE(MonitorLogFile::fileName(QStringLiteral("TesselMinerLog"), QStringLiteral("127.0.0.9"), dna, type),
                 name);
    }

    // A value too long for one file name (a model of 400 characters) is cut to fit the file system's limit in
    // bytes, between characters, keeping the start of each part and a hash of the whole, so names stay apart.
    void longPartsAreCutToFitOneName_data() {
        // Each row puts a part far beyond the limit into the name and says how the cut name must
        // begin and end.
        QTest::addColumn<QString>("dna");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("long model") << "02014c3e" << QString(400, QChar(u'T'))
                                    << "TesselMinerLog_127.0.0.9_02014c3e_TTTTTTTT"
                                    << ".txt";
        QTest::newRow("long chip id") << QString(400, QChar(u'd')) << "TS1266"
                                      << "TesselMinerLog_127.0.0.9_dddddddd"
                                      << "_TS1266.txt";
        // 300 characters of three UTF-8 bytes each make 900 bytes per part, so both parts are cut.
        QTest::newRow("both long, three bytes a character")
            << QString(300, QChar(u'芯')) << QString(300, QChar(u'型')) << "TesselMinerLog_127.0.0.9_芯芯芯芯"
            << ".txt";
        // Each character is a surrogate pair in QString and four bytes in UTF-8, and the cut must
        // not separate the pair.
        QTest::newRow("characters of four bytes")
            << "d" << QString::fromUcs4(U"\U0001F600").repeated(200) << "TesselMinerLog_127.0.0.9_d_\U0001F600"
            << ".txt";
    }
    void longPartsAreCutToFitOneName() {
        QFETCH(QString, dna);
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const QString prefix = QStringLiteral("TesselMinerLog");
        const QString ip = QStringLiteral("127.0.0.9");
        const QString name = MonitorLogFile::fileName(prefix, ip, dna, type);
        // The limit is counted in UTF-8 bytes, not in QString characters.
        QVERIFY2(name.toUtf8().size() <= MonitorLogFile::kNameMaxBytes, qPrintable(name));
        QVERIFY2(name.startsWith(start) && name.endsWith(end), qPrintable(name));
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name); // no character cut in two
        // Another machine whose value differs only at its end gets a name of its own.
        QVERIFY(MonitorLogFile::fileName(prefix, ip, dna + QLatin1Char('x'), type) != name);
        QVERIFY(MonitorLogFile::fileName(prefix, ip, dna, type + QLatin1Char('x')) != name);
        // The file system takes it.
        QTemporaryDir dir;
        // The folder is removed when dir goes out of scope.
        QFile file(dir.filePath(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    }

    // The first write starts the file; later ones follow after an empty line; a silent machine's block ends in null.
    void blocksAreAppended() {
        // Day folders are the base path plus the date as yyyy-MM-dd.
        QTemporaryDir dir;
        const QString day = MonitorLogFile::dayFolder(dir.path(), QDate(2026, 3, 2));
        QCOMPARE(day, dir.path() + QStringLiteral("/2026-03-02"));
        QVERIFY(!MonitorLogFile::createDirectoryIfNotExists(day));
        QVERIFY(!MonitorLogFile::createDirectoryIfNotExists(day)); // it exists: fine too
        const QString path = day + QStringLiteral("/m.txt");
        const QDateTime first(QDate(2026, 3, 2), QTime(9, 0, 1));
        // A block is a rule line with the time, then an empty line, then the reply. The first
        // append creates the file.
        QVERIFY(!MonitorLogFile::append(path, MonitorLogFile::block(first, QByteArray("STATUS=S,When=1|"))));
        // Thirty seconds later gives 09:00:31. With no reply, the block body is null and is
        // preceded by an empty line. The file gets no trailing newline.
        QVERIFY(!MonitorLogFile::append(path, MonitorLogFile::block(first.addSecs(30), std::nullopt)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rule("===========================================================");
        QCOMPARE(file.readAll(), rule + " 2026-03-02 09:00:01 " + rule + "\n\nSTATUS=S,When=1|\n\n" + rule +
                                     " 2026-03-02 09:00:31 " + rule + "\n\nnull");
    }

    void unwritableFolderIsReported() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("Documents")));
        // A plain file named Documents stands where a folder of that name is needed.
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        const std::optional<QString> error =
            MonitorLogFile::checkWritable(dir.filePath(QStringLiteral("Documents/machine_logs/2026-03-02")));
        QVERIFY(error);
        // The message includes the Documents/machine_logs part of the path.
        QVERIFY(error->contains(QStringLiteral("Documents/machine_logs")));
        // A path that does not exist yet but has nothing in its way is not reported.
        QVERIFY(!MonitorLogFile::checkWritable(dir.filePath(QStringLiteral("elsewhere/2026-03-02"))));
        // Appending under the blocking file fails and returns a true value.
        QVERIFY(MonitorLogFile::append(dir.filePath(QStringLiteral("Documents/x.txt")), "block"));
    }
};

RIGWELL_TEST_MAIN(TestMonitorLogParts)
#include "test_monitor_log_parts.moc"
