/*
 * Scans a simulated farm of three machines once in initTestCase so the shared store holds them,
 * then drives rigwell-cli monitor as child processes. startJob launches a foreground job at
 * frequency 1 and waits for its first round line. Stop and status are separate CLI runs that reach
 * that job. dayFiles lists what jobs wrote under Documents/machine_logs of the current folder.
 * QtTest runs the slots in declaration order, so the tests that expect no files come before any
 * job writes there.
 */
#include "app/translation_library.h"
#include "cli_run.h"
#include "controller/pc_home_controller.h"
#include "db/machine_log_dao.h"
#include "engine/monitor_log_file.h"
#include "engine/scan_coordinator.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "service/db_service.h"
#include "test_env.h"

#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>

#include <csignal>

// rigwell-cli monitor against a small simulated farm this process scanned first (the CLI shares the process's home):
// the foreground job writing the day's files, stop and status from another process, SIGINT, and bad input.
class TestCliMonitor : public QObject {
    Q_OBJECT

    using Run = CliRun;

    // The UI port handed to the controller that performs the initial scan.
    FakeUiPort ui;
    // Held for the class's lifetime, so the simulated farm stays up for every monitoring job and
    // not only for the scan.
    std::unique_ptr<SimFarm> farm;
    static constexpr int kMachines = 3;

    // Gives each run a 30 s timeout and passes the working folder through to runCli.
    static Run cli(const QStringList &arguments, const QString &workingDirectory = QString()) {
        return runCli(arguments, 30000, workingDirectory);
    }
    // A foreground job, started; empty when it did not print its first round.
    static std::unique_ptr<QProcess> startJob() {
        auto process = std::make_unique<QProcess>();
        // Without --cycle the job prints its rounds out of 50, the lower end of the accepted
        // 50-5000 range.
        process->start(RIGWELL_CLI_BIN, {"monitor", "start", "--all", "--frequency", "1"});
        process->closeWriteChannel();
        QString out;
        QElapsedTimer clock;
        clock.start();
        // Output is accumulated across reads because the round line can arrive split over several
        // chunks.
        while (!out.contains(QStringLiteral("round 1/50")) && clock.elapsed() < 10000) {
            process->waitForReadyRead(200);
            out += QString::fromUtf8(process->readAllStandardOutput());
        }
        // Returning null lets the caller QVERIFY it; the QProcess is destroyed here, and its
        // destructor kills a child that is still running.
        if (!out.contains(QStringLiteral("round 1/50")))
            return nullptr;
        return process;
    }
    static QStringList dayFiles() {
        QStringList files;
        // Walks subfolders because the files sit in per-day folders (see
        // MonitorLogFile::dayFolder).
        QDirIterator it(QDir::currentPath() + QStringLiteral("/Documents/machine_logs"), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

private slots:
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("Rigwell"));
        QCoreApplication::setApplicationName(QStringLiteral("rigwell"));
        QVERIFY(rigwell::test::startServices());
        SimFarmOptions options;
        options.segments = {QStringLiteral("127.201.2.1-%1").arg(kMachines)};
        options.seed = 4;
        QString error;
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));
        // A scan through the controller fills the store; the 400 ms timeout keeps it short against
        // local simulated machines.
        PcHomeController controller(HomeServices::registered(&ui));
        controller.scanner().setTimeoutMs(400);
        QSignalSpy finished(&controller.scanner(), &ScanCoordinator::scanFinished);
        controller.reScan();
        // Waits up to 20 s for scanFinished, then requires all three machines stored, since every
        // later test counts on them.
        QVERIFY(finished.wait(20000));
        QCOMPARE(DbService::to()->machineDao->selectCount(), kMachines);
    }

    void badInputIsRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Every row expects exit 2. The "no selection" row expects an empty message, which any
        // standard error contains, so that row checks only the exit code and that no files
        // appeared.
        QTest::newRow("no action") << QStringList{"monitor"} << "start, stop or status";
        QTest::newRow("no frequency") << QStringList{"monitor", "start", "--all"} << "--frequency";
        // Frequency must be a whole number from 1 to 3600: 0 and 2.5 get the range message, and
        // "ten" gets the not-a-number message. Cycle must lie in 50-5000, so 49 and 5001 are each
        // just outside.
        QTest::newRow("frequency 0") << QStringList{"monitor", "start", "--all", "--frequency", "0"}
                                     << Translate::text("请输入1-3600之间的数字");
        QTest::newRow("fraction") << QStringList{"monitor", "start", "--all", "--frequency", "2.5"}
                                  << Translate::text("请输入1-3600之间的数字");
        QTest::newRow("letters") << QStringList{"monitor", "start", "--all", "--frequency", "ten"}
                                 << Translate::text("请输入数字");
        QTest::newRow("cycle 49") << QStringList{"monitor", "start", "--all", "--frequency", "5", "--cycle", "49"}
                                  << Translate::text("请输入50-5000之间的数字");
        QTest::newRow("cycle 5001") << QStringList{"monitor", "start", "--all", "--frequency", "5", "--cycle", "5001"}
                                    << Translate::text("请输入50-5000之间的数字");
        QTest::newRow("no selection") << QStringList{"monitor", "start", "--frequency", "5"} << "";
        QTest::newRow("stop with a selection") << QStringList{"monitor", "stop", "--all"} << "start, stop or status";
    }
    void badInputIsRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Refused input must not have created any day file.
        QVERIFY(dayFiles().isEmpty());
    }

    void nothingRunsYet() {
        // With no job started yet, both status and stop exit 1.
        const Run status = cli({"monitor", "status"});
        QCOMPARE(status.exitCode, 1);
        QVERIFY2(status.out.contains(QStringLiteral("No monitoring job has run")), qPrintable(status.out));
        QCOMPARE(cli({"monitor", "stop"}).exitCode, 1);
    }

    // A folder that cannot be written: told, and no job.
    void unwritableFolderDoesNotStart() {
        QTemporaryDir work;
        // A regular file named Documents takes the place where Documents/machine_logs would be
        // made, so the job cannot create its output folder.
        QFile blocker(work.filePath(QStringLiteral("Documents")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Run run = cli({"monitor", "start", "--all", "--frequency", "1"}, work.path());
        QCOMPARE(run.exitCode, 1);
        // The error names the folder it could not create, and a later status still reports no job.
        QVERIFY2(run.err.contains(work.filePath(QStringLiteral("Documents/machine_logs"))), qPrintable(run.err));
        QCOMPARE(cli({"monitor", "status"}).exitCode, 1);
    }

    // The job runs in the foreground; status and stop reach it from other processes; a second start is refused.
    void statusAndStopFromAnotherProcess() {
        // On a failed QVERIFY the test returns and the unique_ptr's QProcess kills the child.
        std::unique_ptr<QProcess> job = startJob();
        QVERIFY(job);
        const Run status = cli({"monitor", "status"});
        QCOMPARE(status.exitCode, 0);
        QVERIFY2(status.out.contains(QStringLiteral("state: running")), qPrintable(status.out));
        QVERIFY2(status.out.contains(QStringLiteral("machines: %1").arg(kMachines)), qPrintable(status.out));

        // A second start while the first job runs is refused with exit 1 and that translated
        // message.
        const Run second = cli({"monitor", "start", "--all", "--frequency", "1"});
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.contains(Translate::text(QStringLiteral("已日志监控中"))), qPrintable(second.err));

        const Run stop = cli({"monitor", "stop"});
        QCOMPARE(stop.exitCode, 0);
        // stop exits 0, and the job itself exits 0 after printing that a signal stopped it.
        QVERIFY(job->waitForFinished(5000));
        QCOMPARE(job->exitCode(), 0);
        QVERIFY(QString::fromUtf8(job->readAllStandardOutput()).contains(QStringLiteral("Stopped by signal")));

        const Run after = cli({"monitor", "status"});
        QCOMPARE(after.exitCode, 1);
        QVERIFY2(after.out.contains(QStringLiteral("state: stopped")), qPrintable(after.out));
        // Takes the number between "writes: " and the next slash, e.g. "writes: 3/50" gives 3.
        const QString writes = after.out.section(QStringLiteral("writes: "), 1).section(QLatin1Char('/'), 0, 0);
        QVERIFY(writes.toInt() >= 1);

        // One file per machine, with a block per write (and perhaps one of a round the stop cut short).
        const QStringList files = dayFiles();
        // One file per machine, however many rounds ran.
        QCOMPARE(files.size(), kMachines);
        for (const QString &path : files) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            const qsizetype blocks = text.count("STATUS=");
            // The stop can land after a round wrote its blocks but before the count was updated,
            // hence writes or writes + 1 blocks.
            QVERIFY2(blocks == writes.toInt() || blocks == writes.toInt() + 1, qPrintable(path));
        }
    }

    // A machine whose file cannot be written (a folder holds its name) is named in the round's line while the
    // others are written; the job goes on, and its exit status says a file was missed.
    void aMachineThatCannotBeWrittenIsNamed() {
        QTemporaryDir work;
        // The first machine of the current farm on page 1, ten per page, in the order the DAO
        // returns.
        const MachineLogModel blocked =
            DbService::to()
                ->machineDao->getMachineLogList(PlaceService::to()->currentPlaceId(), 1, 10, QString())
                .first();
        // A directory is made where that machine's log file would go, for today and for tomorrow.
        // That way the write fails even if the round crosses midnight and the job uses tomorrow's
        // folder.
        for (const QDate day : {QDate::currentDate(), QDate::currentDate().addDays(1)}) // a round across midnight
            QVERIFY(QDir().mkpath(
                MonitorLogFile::dayFolder(work.filePath(QStringLiteral("Documents/machine_logs")), day) +
                QLatin1Char('/') +
                MonitorLogFile::fileName(QStringLiteral("TesselMinerLog"), *blocked.ip, blocked.dna.value_or(QString()),
                                         blocked.type.value_or(QString()))));
        QProcess job;
        job.setWorkingDirectory(work.path());
        // Runs in work so its files land beside the blocking directories instead of in the shared
        // current folder.
        job.start(RIGWELL_CLI_BIN, {"monitor", "start", "--all", "--frequency", "1"});
        job.closeWriteChannel();
        QString out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains(QStringLiteral("round 1/50")) && clock.elapsed() < 10000) {
            job.waitForReadyRead(200);
            out += QString::fromUtf8(job.readAllStandardOutput());
        }
        ::kill(pid_t(job.processId()), SIGINT);
        QVERIFY(job.waitForFinished(5000));
        out += QString::fromUtf8(job.readAllStandardOutput());
        // Keeps the rest of the line after "round 1/50: ". With 3 machines it must start "2
        // written, 0 silent; 1 not written: <ip>: ".
        const QString round = out.section(QStringLiteral("round 1/50: "), 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(round.startsWith(
                     QStringLiteral("%1 written, 0 silent; 1 not written: %2: ").arg(kMachines - 1).arg(*blocked.ip)),
                 qPrintable(out));
        // The failed file is reported for its machine and does not stop the job.
        QVERIFY2(!round.contains(QStringLiteral("stopped by a write error")), qPrintable(round));
        // Exit 1 despite the interrupt, because a file was missed; in interruptEndsTheJob the same
        // signal gives 0.
        QCOMPARE(job.exitCode(), 1);
    }

    // SIGINT ends a job with a normal exit and code 0, and status afterwards reports it stopped.
    void interruptEndsTheJob() {
        std::unique_ptr<QProcess> job = startJob();
        QVERIFY(job);
        ::kill(pid_t(job->processId()), SIGINT);
        QVERIFY(job->waitForFinished(5000));
        QCOMPARE(job->exitStatus(), QProcess::NormalExit);
        QCOMPARE(job->exitCode(), 0);
        QVERIFY(cli({"monitor", "status"}).out.contains(QStringLiteral("state: stopped")));
    }
};

RIGWELL_TEST_MAIN(TestCliMonitor)
#include "test_cli_monitor.moc"
