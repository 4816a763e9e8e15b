#include "app/control_text.h"
#include "app/logger.h"
#include "test_env.h"

#include <QFile>
#include <QRegularExpression>
#include <thread>
#include <vector>

namespace {

QStringList linesOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// The log file as an operator and a support person read it: one entry per line, and bounded on disk.
class TestLogger : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QFile::remove(QStringLiteral("log_file1.txt"));
        QFile::remove(QStringLiteral("log_file1.txt.1"));
        Logger::setRollOverBytes(0);
    }

    // A miner's reply with line breaks or terminal escapes stays inside its one entry.
    void controlCharactersAreEscaped_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        QTest::newRow("forged line") << QStringLiteral("reply: ok\r\n[2026-01-01 00:00:00] 管理员已登录")
                                     << QStringLiteral("reply: ok\\r\\n[2026-01-01 00:00:00] 管理员已登录");
        QTest::newRow("terminal escape") << QStringLiteral("\x1b[2J\x1b]0;title\x07")
                                         << QStringLiteral("\\x1b[2J\\x1b]0;title\\x07");
        QTest::newRow("nul and tab") << QString::fromUtf16(u"a\u0000b\tc", 5) << QStringLiteral("a\\x00b\\tc");
        QTest::newRow("line separator and C1")
            << QString::fromUtf16(u"a\u2028b\u009bc") << QStringLiteral("a\\u2028b\\x9bc");
        QTest::newRow("plain text and backslash")
            << QStringLiteral("温度 30 \\n 不是换行") << QStringLiteral("温度 30 \\n 不是换行");
    }
    void controlCharactersAreEscaped() {
        QFETCH(QString, message);
        QFETCH(QString, written);
        Logger::log(message);
        const QStringList lines = linesOf(QStringLiteral("log_file1.txt"));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].endsWith(QStringLiteral("] ") + written));
        QCOMPARE(ControlText::escaped(message), written);
    }

    // At the limit the file becomes the previous one and a new one starts; two files at most, and no entry is cut
    // or lost between them, also when threads log at once.
    void fileRollsOverAtItsLimit() {
        Logger::setRollOverBytes(20000);
        constexpr int threads = 4;
        constexpr int perThread = 400;
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([t] {
                for (int i = 0; i < perThread; ++i)
                    Logger::log(QStringLiteral("writer %1 entry %2 ").arg(t).arg(i) + QString(40, QLatin1Char('x')));
            });
        for (std::thread &writer : writers)
            writer.join();
        Logger::setRollOverBytes(0);

        QVERIFY(QFile(QStringLiteral("log_file1.txt")).size() <= 20000);
        QVERIFY(QFile(QStringLiteral("log_file1.txt.1")).size() <= 20000);
        QVERIFY(!QFile::exists(QStringLiteral("log_file1.txt.2")));
        static const QRegularExpression entry(
            QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] writer (\\d) entry (\\d+) x{40}$"));
        // The newest entries are in the two files: each whole, and for each writer in order without a gap (a writer
        // that finished early may have rolled away entirely).
        QHash<int, QList<int>> seen;
        for (const QString &file : {QStringLiteral("log_file1.txt.1"), QStringLiteral("log_file1.txt")})
            for (const QString &line : linesOf(file)) {
                const QRegularExpressionMatch m = entry.match(line);
                QVERIFY2(m.hasMatch(), qPrintable(line));
                seen[m.captured(1).toInt()] << m.captured(2).toInt();
            }
        bool lastEntryKept = false;
        for (const QList<int> &numbers : std::as_const(seen)) {
            for (qsizetype i = 1; i < numbers.size(); ++i)
                QCOMPARE(numbers[i], numbers[i - 1] + 1);
            lastEntryKept = lastEntryKept || numbers.last() == perThread - 1;
        }
        QVERIFY(lastEntryKept);
    }
};

RIGWELL_TEST_MAIN(TestLogger)
#include "test_logger.moc"
