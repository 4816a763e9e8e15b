#include "controller/batch_items.h"
#include "controller/home_operations.h"
#include "controller/monitor_log_controller.h"
#include "controller/pc_home_controller.h"
#include "db/machine_log_dao.h"
#include "engine/monitor_log_file.h"
#include "engine/scan_coordinator.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "port/view_regions.h"
#include "service/db_service.h"
#include "test_env.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSignalSpy>

// Log monitoring against a simulated farm: the day's files as the job writes them, its end after its cycle, the
// stop, the checks of the sheet's Save, and a folder that cannot be written.
class TestMonitorLog : public QObject {
    Q_OBJECT

    FakeUiPort ui;
    std::unique_ptr<SimFarm> farm;
    std::unique_ptr<PcHomeController> controller;
    QString silent;
    static constexpr int kMachines = 8;

    MonitorLogController &monitor() { return controller->operations().monitorLogs(); }
    MonitorLogJob &job() { return monitor().job(); }
    QList<MachineLogModel> rows() {
        return DbService::to()->machineDao->getMachineLogList(PlaceService::to()->currentPlaceId(), 1, 100, QString());
    }
    static QString logText() {
        QFile file(QStringLiteral("./log_file1.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Where the job writes in a test: a folder of its own, short time-outs.
    void useRoot(const QString &root, int timeoutMs = 300) {
        MonitorRoundStart start;
        start.root = root;
        start.timeoutMs = timeoutMs;
        job().setRoundStart(start);
    }
    static MonitorLogModel modelOf(const QList<ScanIpModel> &items, int cycle, int frequency) {
        return {cycle, frequency, items, QDateTime::currentDateTime()};
    }
    // Every file below `root`, by path relative to it.
    static QMap<QString, QByteArray> filesBelow(const QString &root) {
        QMap<QString, QByteArray> files;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                files.insert(QDir(root).relativeFilePath(file.fileName()), file.readAll());
        }
        return files;
    }

private slots:
    void initTestCase() {
        QVERIFY(rigwell::test::startServices(2));
        SimFarmOptions options;
        options.segments = {QStringLiteral("127.201.1.1-%1").arg(kMachines)};
        options.tesselPercent = 50;
        options.q905Percent = 0;
        options.antminerPercent = 50;
        options.seed = 5;
        silent = QStringLiteral("127.201.1.%1").arg(kMachines);
        options.faults = {{SimFault::Silent, silent, 0}};
        QString error;
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));
        controller = std::make_unique<PcHomeController>(HomeServices::registered(&ui));
        controller->scanner().setTimeoutMs(300);
        QSignalSpy scanned(&controller->scanner(), &ScanCoordinator::scanFinished);
        controller->reScan();
        QVERIFY(scanned.wait(30000));
        QCOMPARE(scanned.first().at(0).toInt(), kMachines - 1);
        // The silent miner keeps its row from an earlier scan, as an operator's table would.
        MachineLogModel gone;
        gone.ip = silent;
        gone.placeId = PlaceService::to()->currentPlaceId();
        gone.machineType = QStringLiteral("Tessel");
        gone.dna = QStringLiteral("silentdna");
        DbService::to()->machineDao->saveBatchMachineLog({gone});
    }

    void init() {
        ui.calls.clear();
        ui.messages.clear();
        controller->table().clearSelection();
        monitor().stopMonitorLog();
    }

    // Two writes a second apart to one file per machine in the day's folder, then the job ends by itself.
    void writesEachMachinesFileForItsCycle() {
        QTemporaryDir root;
        useRoot(root.path());
        const QList<ScanIpModel> items = BatchItems::fromRows(rows());
        QCOMPARE(items.size(), kMachines);
        QSignalSpy progress(&job(), &MonitorLogJob::progressChanged);
        QSignalSpy monitoring(&job(), &MonitorLogJob::monitoringChanged);
        QVERIFY(!job().start(modelOf(items, 2, 1)));
        QVERIFY(job().isMonitoring());
        QTRY_VERIFY_WITH_TIMEOUT(!job().isMonitoring(), 8000);
        QCOMPARE(monitoring.size(), 2);
        QList<double> percents;
        for (const QList<QVariant> &signal : progress)
            percents << signal.at(0).toDouble();
        QCOMPARE(percents, (QList<double>{50.0, 100.0, 0.0}));
        QCOMPARE(job().monitorCount(), 1);

        const QMap<QString, QByteArray> files = filesBelow(root.path());
        QCOMPARE(files.size(), kMachines);
        static const QRegularExpression timeLine(
            QStringLiteral("^={59} \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ={59}$"));
        for (const ScanIpModel &item : items) {
            // One file in one day's folder (a run across midnight may use the next day's).
            const QString name = QStringLiteral("/TesselMinerLog_%1_%2_%3.txt")
                                     .arg(*item.ip, item.dna.value_or(QString()), item.type.value_or(QString()));
            QString key;
            for (const QString &path : files.keys())
                if (path.endsWith(name) && path.size() == name.size() + 10)
                    key = path;
            QVERIFY2(!key.isEmpty(), qPrintable(name + QStringLiteral(" in ") + files.keys().join(QLatin1Char(' '))));
            const QString text = QString::fromUtf8(files.value(key));
            const QStringList blocks = text.split(QStringLiteral("\n\n="));
            QCOMPARE(blocks.size(), 2);
            for (qsizetype n = 0; n < blocks.size(); ++n) {
                const QString block = n == 0 ? blocks[n] : QStringLiteral("=") + blocks[n];
                const QStringList lines = block.split(QLatin1Char('\n'));
                QVERIFY2(timeLine.match(lines.value(0)).hasMatch(), qPrintable(lines.value(0)));
                QCOMPARE(lines.value(1), QString());
                const QString reply = lines.mid(2).join(QLatin1Char('\n'));
                if (*item.ip == silent)
                    QCOMPARE(reply, QStringLiteral("null"));
                else if (item.machineType->contains(QStringLiteral("蚂蚁矿机")))
                    QVERIFY2(reply.startsWith(QLatin1Char('{')) && reply.contains(QStringLiteral("\"STATUS\"")),
                             qPrintable(reply.left(80)));
                else
                    QVERIFY2(reply.startsWith(QStringLiteral("STATUS=")), qPrintable(reply.left(80)));
            }
            if (*item.ip != silent) {
                const SimMinerState state = farm->state(*item.ip);
                const QString command =
                    state.kind == SimMinerKind::Antminer ? QStringLiteral("stats") : QStringLiteral("estats");
                QVERIFY2(state.commandCounts.value(command) >= 2, qPrintable(*item.ip));
            }
        }
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("执行次数: 2次")));
        QVERIFY(log.contains(QStringLiteral("执行频率: 1秒")));
        QVERIFY(log.contains(QStringLiteral("成功生成日志文件: ") + root.path()));
    }

    // A chip id or model that looks like a path still names one file in the day's folder.
    void oddNamePartsStayInTheDayFolder() {
        QTemporaryDir root;
        useRoot(root.path() + QStringLiteral("/logs"));
        ScanIpModel item = BatchItems::fromRows(rows()).first();
        item.dna = QStringLiteral("../../escaped");
        item.type = QStringLiteral("a/b\nc");
        QVERIFY(!job().start(modelOf({item}, 1, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(!job().isMonitoring(), 5000);
        const QMap<QString, QByteArray> files = filesBelow(root.path());
        QCOMPARE(files.size(), 1);
        QVERIFY2(files.firstKey().startsWith(QStringLiteral("logs/")), qPrintable(files.firstKey()));
        QVERIFY2(files.firstKey().endsWith(QStringLiteral("/TesselMinerLog_%1_.._.._escaped_a_b_c.txt").arg(*item.ip)),
                 qPrintable(files.firstKey()));
    }

    // A model name too long for a file name is cut to fit, so that machine is written too; a machine whose file
    // cannot be written (a folder holds its name) is reported on its own while the others are written.
    void oneMachineThatCannotBeWrittenDoesNotStopTheRound() {
        QTemporaryDir root;
        useRoot(root.path());
        QList<ScanIpModel> items = BatchItems::fromRows(rows()).mid(0, 3);
        items.removeIf([&](const ScanIpModel &item) { return *item.ip == silent; });
        QVERIFY(items.size() >= 2);
        items[0].type = QString(400, QChar(u'T'));
        const ScanIpModel &blocked = items[1];
        for (const QDate day : {QDate::currentDate(), QDate::currentDate().addDays(1)}) // a round across midnight
            QVERIFY(QDir().mkpath(MonitorLogFile::dayFolder(root.path(), day) + QLatin1Char('/') +
                                  MonitorLogFile::fileName(QStringLiteral("TesselMinerLog"), *blocked.ip,
                                                           blocked.dna.value_or(QString()),
                                                           blocked.type.value_or(QString()))));
        QObject context;
        std::optional<MonitorRoundOutcome> first;
        connect(&job(), &MonitorLogJob::roundFinished, &context, [&](const MonitorRoundOutcome &round) {
            if (!first)
                first = round;
        });
        QVERIFY(!job().start(modelOf(items, 1, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(first.has_value(), 8000);
        const MonitorRoundOutcome outcome = *first;
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.written, int(items.size()) - 1);
        QCOMPARE(outcome.notWritten.size(), 1);
        QVERIFY2(outcome.notWritten.first().startsWith(*blocked.ip + QStringLiteral(": ")),
                 qPrintable(outcome.notWritten.first()));
        QString longName;
        for (const QString &path : filesBelow(root.path()).keys())
            if (path.contains(QStringLiteral("_%1_").arg(*items[0].ip)))
                longName = QFileInfo(path).fileName();
        QVERIFY2(longName.startsWith(QStringLiteral("TesselMinerLog_%1_").arg(*items[0].ip)) &&
                     longName.contains(QStringLiteral("TTTT")),
                 qPrintable(longName));
        QVERIFY(longName.toUtf8().size() <= 255);
    }

    // Stop ends the job at once, the round in flight included: the silent machine's block is never written.
    void stopEndsTheJobAndItsRound() {
        QTemporaryDir root;
        useRoot(root.path(), 4000);
        ScanIpModel item;
        item.ip = silent;
        item.port = 4028;
        QSignalSpy progress(&job(), &MonitorLogJob::progressChanged);
        QVERIFY(!job().start(modelOf({item}, 50, 1)));
        QVERIFY(progress.wait(3000)); // the first round began
        QElapsedTimer clock;
        clock.start();
        monitor().stopMonitorLog();
        QVERIFY(!job().isMonitoring());
        QCOMPARE(job().progress(), 0.0);
        QTest::qWait(1500);
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(filesBelow(root.path()).size(), 0);
        QCOMPARE(progress.size(), 2); // begun, then back to 0: no further round
        // A new job can start.
        QVERIFY(!job().start(modelOf({item}, 50, 1)));
        monitor().stopMonitorLog();
    }

    // Save: an invalid frequency does nothing, no selection and a running job are refused with their alerts, and
    // a good start closes the sheet, shows the bar and empties the inputs.
    void saveChecksFormSelectionAndRunningJob() {
        QTemporaryDir root;
        useRoot(root.path());
        controller->onSegmentPressed(QStringLiteral("12"));
        QVERIFY(ui.isSheetOpen(SheetId::monitorLog));
        monitor().changeMonitoringCycle(QStringLiteral("2"));
        QCOMPARE(monitor().monitoringCycle(), 200);
        monitor().changeMonitoringCycle(QStringLiteral("99")); // not in the list: kept as it was
        QCOMPARE(monitor().monitoringCycle(), 200);

        monitor().setFrequencyText(QStringLiteral("0"));
        controller->table().select(rows().mid(0, 2));
        monitor().triggerMonitorLog();
        QVERIFY(!monitor().isMonitoring());
        QVERIFY(ui.calls.filter(QStringLiteral("alert:")).isEmpty());

        monitor().setFrequencyText(QStringLiteral("30"));
        controller->table().clearSelection();
        monitor().triggerMonitorLog();
        QCOMPARE(ui.calls.last(), QStringLiteral("alert:错误|请选择机器"));
        QVERIFY(!monitor().isMonitoring());

        controller->table().select(rows().mid(0, 2));
        QSignalSpy regions(controller.get(), &PcHomeController::regionChanged);
        monitor().triggerMonitorLog();
        QVERIFY(monitor().isMonitoring());
        QCOMPARE(job().monitorLogModel()->monitoringCycle, 200);
        QCOMPARE(job().monitorLogModel()->executionFrequency, 30);
        QCOMPARE(job().monitorLogModel()->selectedMachineIPs.size(), 2);
        QVERIFY(ui.calls.contains(QStringLiteral("message:监控日志已开启")));
        QVERIFY(!ui.isSheetOpen(SheetId::monitorLog));
        QCOMPARE(monitor().monitoringCycleKey(), QStringLiteral("1"));
        QCOMPARE(monitor().frequencyText(), QString());
        bool basic = false;
        for (const QList<QVariant> &signal : regions)
            basic = basic || signal.at(0).toString() == ViewRegion::basicSetting;
        QVERIFY(basic);

        monitor().setFrequencyText(QStringLiteral("5"));
        monitor().triggerMonitorLog();
        QCOMPARE(ui.calls.last(), QStringLiteral("alert:错误|已日志监控中"));
        QCOMPARE(job().monitorLogModel()->executionFrequency, 30);
        monitor().stopMonitorLog();
        QVERIFY(!monitor().isMonitoring());
    }

    // A documents folder that cannot be written: the operator is told and nothing starts.
    void unwritableFolderDoesNotStart() {
        QTemporaryDir root;
        QFile blocker(root.filePath(QStringLiteral("Documents")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        useRoot(root.filePath(QStringLiteral("Documents/machine_logs")));
        controller->onSegmentPressed(QStringLiteral("12"));
        monitor().setFrequencyText(QStringLiteral("10"));
        controller->table().select(rows().mid(0, 1));
        monitor().triggerMonitorLog();
        QVERIFY(!monitor().isMonitoring());
        QCOMPARE(ui.calls.last(), QStringLiteral("alert:错误|监控日志文件夹无法写入"));
        QVERIFY(ui.isSheetOpen(SheetId::monitorLog)); // the operator may correct and try again
        controller->closeDialog();
        QVERIFY(!ui.isSheetOpen(SheetId::monitorLog));
        QCOMPARE(monitor().frequencyText(), QString());
    }
};

RIGWELL_TEST_MAIN(TestMonitorLog)
#include "test_monitor_log.moc"
