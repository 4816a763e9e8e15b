#include "app/app_settings.h"
#include "app/file_lock.h"
#include "cli_run.h"
#include "controller/pc_home_controller.h"
#include "controller/unattended_work.h"
#include "engine/auto_scan_timer.h"
#include "engine/schedule_jobs.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "test_env.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>

// rigwell-cli daemon on this process's settings: the line it starts with says what it runs, and a stop signal ends
// it cleanly. The daemon, the window and rigwell-cli share one store: what one changes the others see, and the
// schedules run in one of them only.
class TestCliDaemon : public QObject {
    Q_OBJECT

    static ScheduleModel schedule(const QString &id) {
        return {id, PlaceService::to()->currentPlaceId(), "1", "07:05", QStringList{"1"}, 3, true, "5 7 * * 1"};
    }

    // A daemon started in a folder of its own (its log is there), with what it printed until `until` appeared (or
    // 15 s went by).
    static QString startDaemon(QProcess &daemon, const QString &folder, const QString &until) {
        daemon.setWorkingDirectory(folder);
        daemon.start(RIGWELL_CLI_BIN, {"daemon"});
        if (!daemon.waitForStarted(5000))
            return {};
        daemon.closeWriteChannel();
        QString out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains(until) && clock.elapsed() < 15000 && daemon.state() == QProcess::Running) {
            daemon.waitForReadyRead(200);
            out += QString::fromUtf8(daemon.readAllStandardOutput());
        }
        return out;
    }
    static bool stop(QProcess &daemon) {
        ::kill(pid_t(daemon.processId()), SIGTERM);
        return daemon.waitForFinished(5000) && daemon.exitCode() == 0;
    }
    static QString logIn(const QString &folder) {
        QFile file(folder + QStringLiteral("/log_file1.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Where the probe would go: the command line and its daemon must never come here.
    QTcpServer probeTarget;

private slots:
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("Rigwell"));
        QCoreApplication::setApplicationName(QStringLiteral("rigwell"));
        QVERIFY(rigwell::test::startServices());
        QVERIFY(probeTarget.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        AppSettings::startupProbeUrl.set(QStringLiteral("http://127.0.0.1:%1/").arg(probeTarget.serverPort()));
        AppSettings::startupProbe.set(true);
    }
    void cleanupTestCase() {
        QVERIFY(runCli({"farm", "list"}, 15000).exitCode == 0);
        QVERIFY2(!probeTarget.waitForNewConnection(300), "rigwell-cli sent the start-up probe");
    }

    void startsAndStopsOnASignal_data() {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("schedules");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("startLine");
        QTest::newRow("nothing switched on, SIGTERM") << false << 0 << int(SIGTERM) << "auto-scan off; 0 schedule(s)";
        QTest::newRow("loop and schedules, SIGINT")
            << true << 2 << int(SIGINT) << "auto-scan on, every 10 min; 2 schedule(s)";
    }
    void startsAndStopsOnASignal() {
        QFETCH(bool, loop);
        QFETCH(int, schedules);
        QFETCH(int, signalNumber);
        QFETCH(QString, startLine);
        PlaceService *place = PlaceService::to();
        place->scan().updateScanLoop(loop);
        place->scan().changeAutoScan(10);
        const QList<ScheduleModel> stored =
            place->schedules().scheduleList(); // a change replaces the list it refers to
        for (const ScheduleModel &s : stored)
            place->schedules().delSchedule(*s.id);
        for (int i = 0; i < schedules; ++i)
            place->schedules().addSchedule(schedule(QStringLiteral("d%1").arg(i)));

        QProcess daemon;
        daemon.start(RIGWELL_CLI_BIN, {"daemon"});
        QVERIFY(daemon.waitForStarted(5000));
        daemon.closeWriteChannel();
        QString out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains(QLatin1Char('\n')) && clock.elapsed() < 15000 && daemon.state() == QProcess::Running) {
            daemon.waitForReadyRead(200);
            out += QString::fromUtf8(daemon.readAllStandardOutput());
        }
        QVERIFY2(out.startsWith(QStringLiteral("rigwell-cli daemon: ")), qPrintable(out));
        QVERIFY2(out.contains(startLine), qPrintable(out));
        QCOMPARE(daemon.state(), QProcess::Running);

        ::kill(pid_t(daemon.processId()), signalNumber);
        QVERIFY(daemon.waitForFinished(5000));
        QCOMPARE(daemon.exitStatus(), QProcess::NormalExit);
        QCOMPARE(daemon.exitCode(), 0);
        out += QString::fromUtf8(daemon.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("stopped by signal %1").arg(signalNumber)), qPrintable(out));
        QVERIFY2(!probeTarget.waitForNewConnection(0), "the daemon sent the start-up probe");
    }

    // A running program sees what rigwell-cli changes without a restart, and its own changes keep the command
    // line's.
    void followsWhatRigwellCliChanges() {
        PlaceService *place = PlaceService::to();
        place->followStoreChanges();
        QSignalSpy segments(place, &PlaceService::segmentsChanged);
        QSignalSpy places(place, &PlaceService::placesChanged);
        QCOMPARE(runCli({"segment", "add", "127.0.8.1-4"}, 15000).exitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(segments.count() > 0, 10000);
        QVERIFY(place->currentEnableSegment().contains(QStringLiteral("127.0.8.1-4")));

        QCOMPARE(runCli({"farm", "add", "Annex"}, 15000).exitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(places.count() > 0, 10000);
        QCOMPARE(place->placeList().last().placeName, QStringLiteral("Annex"));
        // The segment is switched here: the farm and the segment the command line added stay.
        place->enableSegment(QString(), QStringLiteral("127.0.8.1-4"), false);
        QVERIFY(runCli({"farm", "list"}, 15000).out.contains(QStringLiteral("  Annex  ")));
        QVERIFY(runCli({"segment", "list"}, 15000).out.contains(QStringLiteral("disabled  127.0.8.1-4")));
    }

    // A second daemon on the same store runs no schedule: it says which process does, and stands by.
    void aSecondDaemonStandsBy() {
        PlaceService *place = PlaceService::to();
        place->scan().updateScanLoop(false);
        const QList<ScheduleModel> stored =
            place->schedules().scheduleList(); // a change replaces the list it refers to
        for (const ScheduleModel &s : stored)
            place->schedules().delSchedule(*s.id);
        place->schedules().addSchedule(schedule(QStringLiteral("once")));
        QTemporaryDir firstFolder, secondFolder;
        QProcess first, second;
        QVERIFY(startDaemon(first, firstFolder.path(), "1 schedule(s)").contains("1 schedule(s)"));
        const QString holder = QStringLiteral("rigwell-cli daemon (pid %1)").arg(first.processId());
        const QString out = startDaemon(second, secondFolder.path(), holder);
        QVERIFY2(out.startsWith(QStringLiteral("rigwell-cli daemon: standing by")), qPrintable(out));
        QVERIFY2(out.contains(holder), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("schedule(s)")));
        QVERIFY(stop(second));
        // A holder that dies leaves nothing behind that keeps the next one out.
        FileLock lock(ScheduleJobs::defaultRunLockPath());
        QVERIFY(!lock.tryLock());
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(5000));
        QVERIFY2(lock.tryLock(), qPrintable(lock.errorString()));
        lock.unlock();
        QVERIFY(logIn(firstFolder.path()).contains(QStringLiteral("调度器已启动: once")));
        const QString secondLog = logIn(secondFolder.path());
        QVERIFY(!secondLog.contains(QStringLiteral("调度器已启动")));
        QVERIFY(secondLog.contains(QStringLiteral("计划任务和自动扫描已由 ") + holder));
    }

    // A window beside the program that runs the work shows who runs it, and takes the work over when it ends.
    void theWorkMovesWhenItsProcessEnds() {
        PlaceService *place = PlaceService::to();
        place->scan().updateScanLoop(true);
        FakeUiPort ui;
        PcHomeController running(HomeServices::registered(&ui));
        running.onInit();
        QVERIFY(running.unattended().scheduleJobs().holdsRunLock());
        PcHomeController beside(HomeServices::registered(&ui));
        beside.unattended().scheduleJobs().setLockRetryMs(20);
        beside.onInit();
        QVERIFY(beside.unattended().scheduleJobs().runsElsewhere());
        QVERIFY(!beside.unattended().autoScan().isActive());
        QCOMPARE(place->schedules().jobFollower(), &running.unattended().scheduleJobs());
        QCOMPARE(ui.messages.last().key, QStringLiteral("计划任务和自动扫描由 @holder 运行"));
        QCOMPARE(ui.messages.last().params.first().second, ScheduleJobs::thisProcess());

        running.onClose();
        QTRY_VERIFY(beside.unattended().scheduleJobs().holdsRunLock());
        QVERIFY(beside.unattended().autoScan().isActive());
        QCOMPARE(place->schedules().jobFollower(), &beside.unattended().scheduleJobs());
        QCOMPARE(beside.unattended().scheduleJobs().jobIds(), QStringList{QStringLiteral("once")});
        beside.onClose();
        place->scan().updateScanLoop(false);
    }

    // Messages reach the terminal with their control characters escaped: a holder name that another process wrote
    // into the lock cannot clear the screen or forge a line of the daemon's output.
    void messagesReachTheTerminalEscaped() {
        FileLock lock(ScheduleJobs::defaultRunLockPath());
        QVERIFY2(lock.tryLock(), qPrintable(lock.errorString()));
        lock.setHolderText(QStringLiteral("evil\x1b[2J\rrigwell-cli daemon: stopped by signal 15"));
        QTemporaryDir folder;
        QProcess daemon;
        const QString out = startDaemon(daemon, folder.path(), QStringLiteral("signal 15"));
        QVERIFY(stop(daemon));
        QVERIFY2(out.contains(QStringLiteral("evil\\x1b[2J\\rrigwell-cli daemon: stopped by signal 15")),
                 qPrintable(out));
        QVERIFY2(!out.contains(QChar(0x1b)) && !out.contains(QLatin1Char('\r')), qPrintable(out));
    }

    void unexpectedArgumentIsRefused() {
        const CliRun run = runCli({"daemon", "--now"}, 15000);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("unexpected argument --now")));
        QVERIFY(runCli({"--help"}, 15000).out.contains(QStringLiteral("  daemon ")));
    }
};

RIGWELL_TEST_MAIN(TestCliDaemon)
#include "test_cli_daemon.moc"
