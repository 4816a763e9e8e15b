/*
 * Tests the CLI's upgrade command end to end against a simulated farm, which initTestCase plans,
 * starts and scans into the store before any test runs. It first plans the farm without starting
 * it to learn which addresses get which miner kind. It then attaches upgrade and HTTP faults to
 * chosen addresses and starts the real farm with them. Each test writes a firmware file into the
 * temporary directory, runs the CLI, and checks the exit code, the output lines keyed by their
 * leading address, and the simulated miners' recorded state. The farm persists across tests, so
 * per-machine counters are compared as before and after values rather than absolutes.
 */
#include "cli_run.h"
#include "controller/pc_home_controller.h"
#include "db/machine_log_dao.h"
#include "engine/scan_coordinator.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "service/db_service.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

// rigwell-cli upgrade against a small simulated farm this process scanned first (the CLI shares its home): one
// line as each machine starts and one with its result, and a failing status when any machine failed.
class TestCliUpgrade : public QObject {
    Q_OBJECT

    using Run = CliRun;

    // Handed to HomeServices for the scan in initTestCase; the CLI runs outside this object and
    // does not use it.
    FakeUiPort ui;
    std::unique_ptr<SimFarm> farm;
    // Holds every firmware file the tests write; it and its contents go away with the test object.
    QTemporaryDir files;
    QString ordinary, q905, antminer, rejecting;
    QString forging, redirecting; // web servers that answer a forged line, or redirect the upload elsewhere

    // Wraps runCli so each test builds only its argument list.
    static Run cli(const QStringList &arguments) { return runCli(arguments); }
    // Returns an empty path when the file cannot be opened or fewer bytes than given were written.
    QString writeFile(const QString &name, const QByteArray &bytes) {
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    }
    static QStringList linesOf(const QString &out, const QString &ip) {
        QStringList found;
        for (const QString &line : out.split(QLatin1Char('\n')))
            if (line.section(QLatin1Char(' '), 0, 0) == ip)
                found << line.simplified();
        return found;
    }
    // Sums commands and HTTP uploads over every simulated miner, giving a farm-wide count to
    // compare before and after a run.
    int commandsReceived() const {
        int total = 0;
        for (const SimMinerState &miner : farm->states())
            total += miner.commandsReceived + miner.httpUploads;
        return total;
    }

private slots:
    void initTestCase() {
        // QCoreApplication's organization and application names feed Qt's standard settings and
        // data locations, so they are set before services start.
        QCoreApplication::setOrganizationName(QStringLiteral("Rigwell"));
        QCoreApplication::setApplicationName(QStringLiteral("rigwell"));
        QVERIFY(files.isValid());
        QVERIFY(rigwell::test::startServices());
        SimFarmOptions options;
        // A range of twelve addresses, matching the twelve stored machines checked at the end of
        // initTestCase.
        options.segments = {QStringLiteral("127.182.1.1-12")};
        options.tesselPercent = 40;
        options.q905Percent = 30;
        options.antminerPercent = 30;
        options.seed = 9;
        options.httpPort = 18080;
        QString error;
        QHash<SimMinerKind, QStringList> byKind;
        // A throwaway farm built from the same options reports which address gets which kind. The
        // faults below are keyed by address, so they can only be chosen once this is known.
        for (const SimMinerState &miner : SimFarm(options).plannedStates(&error))
            byKind[miner.kind] << miner.ip;
        QVERIFY2(byKind[SimMinerKind::Tessel].size() >= 2 && byKind[SimMinerKind::TesselQ905].size() >= 2 &&
                     byKind[SimMinerKind::Antminer].size() >= 2,
                 qPrintable(error));
        ordinary = byKind[SimMinerKind::Tessel][0];
        rejecting = byKind[SimMinerKind::Tessel][1];
        q905 = byKind[SimMinerKind::TesselQ905][0];
        antminer = byKind[SimMinerKind::Antminer][0];
        forging = byKind[SimMinerKind::TesselQ905][1];
        redirecting = byKind[SimMinerKind::Antminer][1];
        // The rejecting Tessel gets an upgrade fault, which aFailedMachineFailsTheRun expects to
        // end as "failed" without a reboot.
        options.upgradeFaults = {{rejecting, {-1, true, 0}}};
        options.httpFaults = {
            {forging, {SimHttpFault::Kind::Answer, 200, {}, "Upgrade failed\r\n" + q905.toLatin1() + " ok Success\n"}},
            {redirecting, {SimHttpFault::Kind::Redirect, 307, antminer + ":18080", {}}}};
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));

        PcHomeController controller(HomeServices::registered(&ui));
        controller.scanner().setTimeoutMs(400);
        // The spy is connected before reScan so that a quick scanFinished is not missed.
        QSignalSpy finished(&controller.scanner(), &ScanCoordinator::scanFinished);
        controller.reScan();
        QVERIFY(finished.wait(20000));
        QCOMPARE(DbService::to()->machineDao->selectCount(), 12);
    }

    void upgradesEachKindAndPrintsItsProgress() {
        const QByteArray image(4000, 'u');
        const QString path = writeFile(QStringLiteral("fw.aup"), image);
        const Run run =
            cli({"upgrade", path, "--ip", ordinary + "," + q905 + "," + antminer, "--yes", "--http-port", "18080"});
        // On failure, the message shows both output streams.
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        const QString sha = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
        for (const QString &ip : {ordinary, q905, antminer}) {
            const QStringList lines = linesOf(run.out, ip);
            // Exactly two lines per machine: the start line and the result line.
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], ip + " started Upgrading now...");
            QVERIFY2(lines[1].startsWith(ip + " ok "), qPrintable(lines[1]));
            QCOMPARE(farm->state(ip).imageSha256, sha);
        }
        // The q905 result line carries the miner's own reply text.
        QCOMPARE(linesOf(run.out, q905).last(), q905 + " ok Success");
    }

    void aFailedMachineFailsTheRun() {
        const Run run = cli({"upgrade", writeFile(QStringLiteral("fw.bmu"), QByteArray(2000, 'v')), "--ip",
                             rejecting + "," + ordinary, "--yes", "--http-port", "18080"});
        // One rejected machine is enough to make the whole run exit with 1, even though the other
        // machine succeeds.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(linesOf(run.out, rejecting).last().startsWith(rejecting + " failed "), qPrintable(run.out));
        QVERIFY(linesOf(run.out, ordinary).last().startsWith(ordinary + " ok "));
        QCOMPARE(farm->state(rejecting).reboots, 0);
    }

    // A web server's words reach the terminal escaped: no forged line; a redirect fails naming where it points,
    // and the machine it points to gets nothing.
    void hostileAnswersFailAndStayOnTheirLine() {
        // The antminer address already received an upload in the first test, so only the change is
        // checked.
        const int uploadsBefore = farm->state(antminer).httpUploads;
        const Run run = cli({"upgrade", writeFile(QStringLiteral("fw.aup"), QByteArray(3000, 'w')), "--ip",
                             forging + "," + redirecting, "--yes", "--http-port", "18080"});
        QCOMPARE(run.exitCode, 1);
        // q905 is not among the addresses passed to the CLI, so any line that starts with it can
        // only come from the forged body.
        const QStringList forged = linesOf(run.out + run.err, q905);
        QVERIFY2(forged.isEmpty(), qPrintable(forged.join('\n')));
        // value(1) yields an empty string if the second line is missing, so the check fails
        // instead of indexing out of range.
        const QString forgingLine = linesOf(run.out, forging).value(1);
        QVERIFY2(forgingLine.startsWith(forging + " failed ") &&
                     forgingLine.contains(QStringLiteral("Upgrade failed\\r\\n") + q905 + " ok Success"),
                 qPrintable(forgingLine));
        QCOMPARE(linesOf(run.out, redirecting).value(1),
                 QStringLiteral("%1 failed HTTP upgrade failed: 307, redirected to http://%2:18080/cgi-bin/upgrade.cgi "
                                "(not followed)")
                     .arg(redirecting, antminer));
        QCOMPARE(farm->state(antminer).httpUploads, uploadsBefore);
    }

    void badFileSendsNothing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong type") << "fw.zip"
                                    << "Upgrade file extension type is wrong";
        QTest::newRow("empty") << "empty.aup"
                               << "The upgrade file is empty";
        QTest::newRow("folder") << ""
                                << "Choose a file, not a folder";
    }
    void badFileSendsNothing() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        // For the folder row, dir.aup is a path that is made into a directory below. The zip row
        // writes three bytes, and the empty row writes none.
        const QString path =
            file.isEmpty() ? files.filePath("dir.aup") : writeFile(file, file == "fw.zip" ? "zip" : "");
        // The short-circuit means mkpath runs only for the folder row.
        QVERIFY(!file.isEmpty() || QDir().mkpath(path));
        const int before = commandsReceived();
        // Uses --all, so an unchanged commandsReceived proves that no machine in the farm was
        // contacted.
        const Run run = cli({"upgrade", path, "--all", "--yes"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message) && run.err.contains("Nothing sent."), qPrintable(run.err));
        QCOMPARE(commandsReceived(), before);
    }
};

RIGWELL_TEST_MAIN(TestCliUpgrade)
#include "test_cli_upgrade.moc"
