/*
 * Fills the shared store with 2600 machines of the current farm, then runs rigwell-cli export as a
 * child process and reads the written workbook back with readXlsxRows. initTestCase must run
 * first: the command shares this process's home, so the rows saved through DbService are the ones
 * it exports. Every test writes into the one temporary folder dir. The failure cases check the
 * exit code, and also that neither the target file nor a leftover .part file remains there.
 */
#include "cli_run.h"
#include "db/machine_log_dao.h"
#include "farm_fixture.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "test_env.h"
#include "xlsx_read_back.h"

#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

using rigwell::test::cellText;
using rigwell::test::readXlsxRows;

// rigwell-cli export FILE.xlsx on the machines this process stored (the program shares its home): every machine
// the selection names, across the pages the command reads them in, and nothing written when it cannot be.
class TestCliExport : public QObject {
    Q_OBJECT

    using Run = CliRun;
    // Wraps runCli with only the argument list, leaving its other parameters at their defaults.
    static Run cli(const QStringList &arguments) { return runCli(arguments); }

    // One folder for the whole class: every export lands in it, so the .part checks also see
    // anything earlier tests left behind.
    QTemporaryDir dir;
    // More than one page of the command's reading, so the page seams are crossed.
    static constexpr int kMachines = 2600;
    static QString ip(int i) { return QStringLiteral("10.7.%1.%2").arg(i / 250).arg(i % 250 + 1); }

private slots:
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("Rigwell"));
        QCoreApplication::setApplicationName(QStringLiteral("rigwell"));
        QVERIFY(rigwell::test::startServices());
        QList<MachineLogModel> records;
        for (int i = 0; i < kMachines; ++i) {
            MachineLogModel m;
            m.placeId = PlaceService::to()->currentPlaceId();
            m.ip = ip(i);
            m.dna = QStringLiteral("dna-%1").arg(i);
            m.ghsspd = QStringLiteral("%1.50").arg(i);
            m.machineType = QStringLiteral("Tessel");
            // Only odd indexes get an updateAt, so the export sees machines both with and without
            // a stored update time.
            if (i % 2)
                m.updateAt = 1700000000000 + i;
            records << m;
        }
        // All 2600 are saved in one batch before any export runs.
        DbService::to()->machineDao->saveBatchMachineLog(records);
    }

    void allMachinesAcrossPages() {
        const QString path = dir.filePath(QStringLiteral("all.xlsx"));
        const Run run = cli({"export", path, "--all"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("%1 machines exported").arg(kMachines)), qPrintable(run.out));
        QString error;
        const QJsonArray rows = readXlsxRows(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // One header row plus one row per machine: 2601 rows for 2600 machines.
        QCOMPARE(rows.size(), kMachines + 1);
        const QStringList titles = [&] {
            QStringList t;
            for (const QJsonValue &cell : rows.at(0).toArray())
                t << cell.toObject().value("value").toString();
            return t;
        }();
        // Columns are found by their header title, so the checks do not depend on the order of the
        // sheet's columns.
        const int ipColumn = int(titles.indexOf("IP"));
        const int dnaColumn = int(titles.indexOf("DNA"));
        QVERIFY(ipColumn >= 0 && dnaColumn >= 0);
        QSet<QString> seen;
        for (int r = 1; r < rows.size(); ++r) {
            const QString address = cellText(rows, r, ipColumn);
            seen.insert(address);
            // Each machine's own values on its own row.
            const int index = address.section('.', 2, 2).toInt() * 250 + address.section('.', 3, 3).toInt() - 1;
            QCOMPARE(cellText(rows, r, dnaColumn), QStringLiteral("dna-%1").arg(index));
        }
        // 2600 distinct addresses in 2600 data rows means no machine was dropped or repeated where
        // one page of reading meets the next.
        QCOMPARE(seen.size(), kMachines);
        QVERIFY(seen.contains(ip(0)) && seen.contains(ip(kMachines - 1)));
    }

    void chosenAddressesOnly() {
        const QString path = dir.filePath(QStringLiteral("two.xlsx"));
        // Two addresses far apart in the store (index 5 and index 2100), passed as one
        // comma-separated --ip value.
        const Run run = cli({"export", path, "--ip", ip(5) + "," + ip(2100)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QString error;
        const QJsonArray rows = readXlsxRows(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.size(), 3);
        QStringList dnas;
        // DNA cells are picked by their dna- prefix rather than by column, then sorted, so row
        // order does not matter; the string sort puts dna-2100 before dna-5.
        for (int r = 1; r < 3; ++r)
            for (const QJsonValue &cell : rows.at(r).toArray())
                if (cell.toObject().value("value").toString().startsWith("dna-"))
                    dnas << cell.toObject().value("value").toString();
        dnas.sort();
        QCOMPARE(dnas, (QStringList{"dna-2100", "dna-5"}));
    }

    void refusedOrFailedWritesNoFile_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("file");
        // {file} is replaced by a path in dir. Exit code 2 marks a usage error (missing selection
        // or missing file). Exit code 1 marks a selection that matches nothing, or a folder that
        // does not exist.
        QTest::newRow("no selection option") << QStringList{"export", "{file}"} << 2 << "a.xlsx";
        QTest::newRow("no file") << QStringList{"export", "--all"} << 2 << "";
        QTest::newRow("unknown address") << QStringList{"export", "{file}", "--ip", "10.9.9.9"} << 1 << "b.xlsx";
        QTest::newRow("search without match") << QStringList{"export", "{file}", "--search", "10.99."} << 1 << "c.xlsx";
        QTest::newRow("folder missing") << QStringList{"export", "{file}", "--all"} << 1 << "gone/d.xlsx";
    }
    void refusedOrFailedWritesNoFile() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, file);
        const QString path = dir.filePath(file);
        args.replaceInStrings("{file}", path);
        const Run run = cli(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(!run.out.contains("exported"));
        // The "no file" row has no path to check. Every row checks that no .part file, hidden or
        // not, was left in dir.
        if (!file.isEmpty())
            QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A FIFO at the path is refused with a message naming it, and stays a FIFO: nothing is written in its place.
    void fifoAtThePathIsLeftAlone() {
        const QString path = dir.filePath(QStringLiteral("pipe.xlsx"));
        // The FIFO exists before the command runs; the command must refuse it by name and exit 1
        // rather than write through it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const Run run = cli({"export", path, "--all"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(path) && run.err.contains(QStringLiteral("FIFO")), qPrintable(run.err));
        QVERIFY(!run.out.contains("exported"));
        struct stat info {};
        // lstat rather than stat, so the check looks at the path itself and would see a regular
        // file or symlink that had replaced the FIFO.
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
    }
};

RIGWELL_TEST_MAIN(TestCliExport)
#include "test_cli_export.moc"
