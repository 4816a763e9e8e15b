#include "app/app_settings.h"
#include "cli_run.h"
#include "farm_fixture.h"
#include "test_env.h"

#include <QProcess>
#include <QTcpServer>

#include <csignal>

// rigwell-cli daemon on this process's settings: the line it starts with says what it runs, and a stop signal ends
// it cleanly.
class TestCliDaemon : public QObject {
    Q_OBJECT

    static ScheduleModel schedule(const QString &id) {
        return {id, PlaceService::to()->currentPlaceId(), "1", "07:05", QStringList{"1"}, 3, true, "5 7 * * 1"};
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
        place->updateScanLoop(loop);
        place->changeAutoScan(10);
        for (const ScheduleModel &s : place->scheduleList())
            place->delSchedule(*s.id);
        for (int i = 0; i < schedules; ++i)
            place->addSchedule(schedule(QStringLiteral("d%1").arg(i)));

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

    void unexpectedArgumentIsRefused() {
        const CliRun run = runCli({"daemon", "--now"}, 15000);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("unexpected argument --now")));
        QVERIFY(runCli({"--help"}, 15000).out.contains(QStringLiteral("  daemon ")));
    }
};

RIGWELL_TEST_MAIN(TestCliDaemon)
#include "test_cli_daemon.moc"
