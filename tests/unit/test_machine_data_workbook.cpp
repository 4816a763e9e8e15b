#include "app/translation_library.h"
#include "controller/column_layout.h"
#include "controller/machine_data_workbook.h"
#include "test_env.h"
#include "xlsx_read_back.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

using rigwell::test::cellText;
using rigwell::test::readXlsxRows;

namespace {

MachineLogModel machine(const QString &ip, const QString &dna, std::optional<qint64> updateAt) {
    MachineLogModel m;
    m.id = qHash(ip) % 100000;
    m.ip = ip;
    m.dna = dna;
    m.updateAt = updateAt;
    m.ghsspd = QStringLiteral("0012.50");                  // as the miner sent it: leading zero and trailing zero kept
    m.ghsavg = QStringLiteral("1e5");                      // a number in a form a reader would turn into 100000
    m.worker = QStringLiteral("=HYPERLINK(\"http://x\")"); // miner text that looks like a formula
    m.type = QStringLiteral("  T1 矿机 ");
    m.elapsed = QStringLiteral("86400");
    m.temp = QStringLiteral("35");
    m.machineType = QStringLiteral("Tessel");
    return m;
}

QStringList titlesOf(const QStringList &order) {
    ColumnLayout layout;
    QStringList titles;
    for (const QString &key : order)
        titles << layout.getColumnName(key, QStringLiteral(" °C "));
    return titles;
}

} // namespace

// The exported workbook as a spreadsheet program reads it: titles, every cell under its own column, text kept as
// the miner sent it, the scan time a real date.
class TestMachineDataWorkbook : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void init() { TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en")); }

    void everyCellReadsBackUnderItsTitle_data() {
        QTest::addColumn<QStringList>("order");
        QTest::newRow("default order") << HiConstant::initialColumnOrder();
        QStringList moved = HiConstant::initialColumnOrder();
        moved.move(moved.indexOf("updateAt"), 0);
        moved.move(moved.indexOf("ip"), moved.size() - 1);
        moved.move(moved.indexOf("worker"), 3);
        QTest::newRow("reordered") << moved;
        QStringList withoutAddress = HiConstant::initialColumnOrder();
        withoutAddress.removeAll("ip");
        QTest::newRow("without the address") << withoutAddress;
    }
    void everyCellReadsBackUnderItsTitle() {
        QFETCH(QStringList, order);
        const qint64 scanned = QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5, 123)).toMSecsSinceEpoch();
        QList<MachineLogModel> records{machine("10.0.0.1", "dna-1", scanned), machine("10.0.0.2", "dna-2", {}),
                                       machine("10.0.0.3", "dna-3", scanned + 1000)};
        records[1].execType = QStringLiteral("12");
        records[2].execType = QStringLiteral("1");
        const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(QTest::currentDataTag()));
        MachineDataWorkbook book(path, order, titlesOf(order), 1);
        for (const MachineLogModel &record : records)
            QVERIFY(book.append(record));
        QVERIFY2(book.save(), qPrintable(book.errorString()));

        QString error;
        const QJsonArray rows = readXlsxRows(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.size(), 4);
        // The alerts have a column of their own right after the address; every other column keeps its order.
        const qsizetype alertAt = order.contains("ip") ? order.indexOf("ip") + 1 : order.size();
        QStringList sheetOrder = order;
        sheetOrder.insert(alertAt, QStringLiteral("<alert>"));
        QStringList titles = titlesOf(order);
        titles.insert(alertAt, QStringLiteral("Alert"));
        for (int column = 0; column < sheetOrder.size(); ++column)
            QCOMPARE(cellText(rows, 0, column), titles[column]);
        const int scanColumn = int(sheetOrder.indexOf("updateAt"));
        QCOMPARE(titles[scanColumn], QStringLiteral("Scan time"));

        for (int r = 0; r < records.size(); ++r) {
            const QJsonArray row = rows.at(r + 1).toArray();
            for (int column = 0; column < sheetOrder.size(); ++column) {
                const QString &key = sheetOrder[column];
                const QJsonValue cell = row.at(column);
                if (key == QLatin1String("updateAt"))
                    continue;
                const QString expected =
                    key == QLatin1String("<alert>") ? MachineRowCells::alertText(records[r].execType)
                    : key == QLatin1String("ip")    ? records[r].ip.value()
                                                    : MachineRowCells::cellValue(records[r], key, r + 1, 1).toString();
                if (expected.isEmpty()) {
                    QVERIFY2(cell.isNull() || cellText(rows, r + 1, column).isEmpty(), qPrintable(key));
                    continue;
                }
                QCOMPARE(cell.toObject().value("type").toString(), QStringLiteral("s")); // text, never a number
                QCOMPARE(cellText(rows, r + 1, column), expected);
            }
        }
        // The values a miner sent stay as sent, each under its own title.
        const auto at = [&](int r, const char *key) { return cellText(rows, r, int(sheetOrder.indexOf(key))); };
        QCOMPARE(at(1, "ghsspd"), QStringLiteral("0012.50"));
        QCOMPARE(at(1, "ghsavg"), QStringLiteral("1e5"));
        QCOMPARE(at(1, "worker"), QStringLiteral("=HYPERLINK(\"http://x\")"));
        QCOMPARE(at(1, "type"), QStringLiteral("  T1 矿机 "));
        QCOMPARE(at(2, "dna"), QStringLiteral("dna-2"));
        if (order.contains("ip"))
            QCOMPARE(at(3, "ip"), QStringLiteral("10.0.0.3")); // the table shows 10.0.0.3-pool
        QCOMPARE(at(3, "<alert>"), QStringLiteral("Pool alert"));
        QCOMPARE(at(2, "<alert>"), QStringLiteral("Pool alert, Temperature alert"));
        QCOMPARE(at(1, "<alert>"), QString());
        QCOMPARE(at(3, "sequence"), QStringLiteral("3"));

        // The scan time: a date cell in local time with its format; none without a time.
        const QJsonObject date = rows.at(1).toArray().at(scanColumn).toObject();
        QCOMPARE(date.value("type").toString(), QStringLiteral("d"));
        QCOMPARE(date.value("format").toString(), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        QCOMPARE(date.value("value").toString(), QStringLiteral("2024-03-05T13:04:05.123000"));
        QVERIFY(rows.at(2).toArray().at(scanColumn).isNull());
        QCOMPARE(rows.at(3).toArray().at(scanColumn).toObject().value("value").toString(),
                 QStringLiteral("2024-03-05T13:04:06.123000"));
    }

    // A workbook that cannot be written is reported and leaves nothing behind, not even a partial file; a file
    // already at that path is only replaced by a complete one.
    void aFailedSaveLeavesNoFile() {
        const QString missing = dir.filePath(QStringLiteral("no-such-folder/out.xlsx"));
        MachineDataWorkbook lost(missing, {"ip"}, {"IP"}, 1);
        QVERIFY(lost.append(machine("10.0.0.1", "d", 0)));
        QVERIFY(!lost.save());
        QVERIFY(!lost.errorString().isEmpty());
        QVERIFY(!QFile::exists(missing));

        // A cell the format cannot hold (over 32,767 characters) fails the export; the older file stays.
        const QString kept = dir.filePath(QStringLiteral("kept.xlsx"));
        {
            QFile old(kept);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older export");
        }
        MachineLogModel huge = machine("10.0.0.1", "d", 0);
        huge.worker = QString(40000, QChar(u'w'));
        MachineDataWorkbook refused(kept, {"ip", "worker"}, {"IP", "Worker"}, 1);
        QVERIFY(!refused.append(huge));
        QVERIFY(!refused.save());
        QVERIFY(!refused.errorString().isEmpty());
        QFile old(kept);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older export"));

        // The complete workbook cannot take the name (a folder holds it): its temporary file goes too.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("taken.xlsx/inside")));
        MachineDataWorkbook blocked(dir.filePath(QStringLiteral("taken.xlsx")), {"ip"}, {"IP"}, 1);
        QVERIFY(blocked.append(machine("10.0.0.1", "d", 0)));
        QVERIFY(!blocked.save());
        QVERIFY(!blocked.errorString().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Only a regular file is replaced: a FIFO (or a device, a socket, a folder) that is at the path when the
    // workbook is put in place fails the save and stays as it was.
    void aPathThatIsNoRegularFileIsLeftAlone() {
        const QString path = dir.filePath(QStringLiteral("pipe.xlsx"));
        MachineDataWorkbook book(path, {"ip"}, {"IP"}, 1);
        QVERIFY(book.append(machine("10.0.0.1", "d", 0)));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QVERIFY(!book.save());
        QVERIFY2(book.errorString().contains(QStringLiteral("FIFO")), qPrintable(book.errorString()));
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Miner text with control characters still makes a workbook a reader opens (the characters in the file
    // format's escaped form).
    void controlCharactersKeepTheFileReadable() {
        const QString path = dir.filePath(QStringLiteral("control.xlsx"));
        MachineLogModel m = machine("10.0.0.9", "d", 0);
        m.worker = QStringLiteral("w\x1b[31mred\x01");
        MachineDataWorkbook book(path, {"worker"}, {"Worker"}, 1);
        QVERIFY(book.append(m));
        QVERIFY(book.save());
        QString error;
        const QJsonArray rows = readXlsxRows(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(cellText(rows, 1, 0), QStringLiteral("w_x001B_[31mred_x0001_"));
    }
};

RIGWELL_TEST_MAIN(TestMachineDataWorkbook)
#include "test_machine_data_workbook.moc"
