#include "app/translation_library.h"
#include "controller/export_controller.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "engine/machine_detail_refresh.h"
#include "engine/scan_coordinator.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "test_env.h"
#include "xlsx_read_back.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

using rigwell::test::cellText;
using rigwell::test::readXlsxRows;

// The spreadsheet export of the selection and one machine's log export, through the controller the window uses,
// against a small simulated farm: what lands in the folder the operator picked, and what the operator is told.
class TestExport : public QObject {
    Q_OBJECT

    FakeUiPort ui;
    std::unique_ptr<SimFarm> farm;
    std::unique_ptr<PcHomeController> controller;
    const QString base = QStringLiteral("127.207.1");
    QString silent; // a stored machine that no longer answers

    MachineLogDao *machines() { return DbService::to()->machineDao.get(); }
    MachineLogModel row(const QString &ip) {
        return machines()->getMachineLogList(PlaceService::to()->currentPlaceId(), 1, 10, ip + ",").value(0);
    }
    void select(const QStringList &ips) {
        controller->table().clearSelection();
        for (const QString &ip : ips)
            controller->table().select({row(ip)});
    }
    // Runs `start` and waits until the export it starts has ended; the path written, or empty.
    QString exported(const std::function<void()> &start) {
        QSignalSpy ended(&controller->operations().exports(), &ExportController::exportEnded);
        start();
        if (ended.isEmpty() && !ended.wait(20000))
            return QStringLiteral("(no end)");
        return ended.first().at(0).toString();
    }
    static QStringList filesIn(const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase() {
        QVERIFY(rigwell::test::startServices(2));
        TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en"));
        SimFarmOptions options;
        options.segments = {base + QStringLiteral(".1-5")};
        options.tesselPercent = 60;
        options.q905Percent = 0;
        options.antminerPercent = 40;
        options.seed = 5;
        QString error;
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));
        controller = std::make_unique<PcHomeController>(HomeServices::registered(&ui));
        controller->columns().load();
        controller->scanner().setTimeoutMs(400);
        controller->detailRefresh().setTimeoutMs(400);
        QSignalSpy scanned(&controller->scanner(), &ScanCoordinator::scanFinished);
        controller->reScan();
        QVERIFY(scanned.wait(20000));
        QCOMPARE(machines()->selectCount(), 5);
        // A machine from an earlier scan, where nothing listens now; its record has no scan time.
        silent = QStringLiteral("127.207.2.9");
        MachineLogModel gone;
        gone.ip = silent;
        gone.dna = QStringLiteral("silent-dna");
        gone.placeId = PlaceService::to()->currentPlaceId();
        gone.machineType = QStringLiteral("Tessel");
        machines()->saveMachineLog(gone);
    }

    void init() { ui.calls.clear(); }

    // Three selected machines give four rows under the table's titles in their current order, each value under the
    // title of its own column; the machine without a scan time gets an empty date cell and the export goes on.
    void exportWritesTheSelectionUnderTheCurrentTitles() {
        QTemporaryDir folder;
        ui.pickedPath = folder.path();
        const QStringList ips{base + ".3", silent, base + ".1"};
        select(ips);
        // Reordered after the rows were selected: the export follows the order of now.
        const QStringList before = controller->columns().columnOrder();
        QVERIFY(controller->columns().reorderGridColumns(int(before.indexOf("updateAt")), 0));
        QVERIFY(controller->columns().reorderGridColumns(int(before.indexOf("ip")), 5));
        const QStringList order = controller->columns().columnOrder();

        const QString path = exported([&] { controller->onSegmentPressed(QStringLiteral("14")); });
        QVERIFY2(path.startsWith(folder.path() + "/MachineData_"), qPrintable(path));
        QVERIFY(QRegularExpression(R"(MachineData_.+_\d{13}\.xlsx$)").match(path).hasMatch());
        QCOMPARE(ui.calls, QStringList{"alert:导出成功|导出文件路径"});
        QCOMPARE(filesIn(folder.path()), QStringList{QFileInfo(path).fileName()});

        QString error;
        const QJsonArray rows = readXlsxRows(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.size(), 4);
        // The alerts have their own column right after the address; the columns after it move one place.
        const auto column = [&](const char *key) {
            const int at = int(order.indexOf(key));
            return at > order.indexOf("ip") ? at + 1 : at;
        };
        QCOMPARE(cellText(rows, 0, 0), QStringLiteral("Scan time"));
        QCOMPARE(cellText(rows, 0, column("ip")), QStringLiteral("IP"));
        QCOMPARE(cellText(rows, 0, column("ip") + 1), QStringLiteral("Alert"));
        for (int r = 0; r < ips.size(); ++r) {
            const MachineLogModel stored = row(ips[r]);
            QCOMPARE(cellText(rows, r + 1, column("ip")), ips[r]);
            QCOMPARE(cellText(rows, r + 1, column("dna")), stored.dna.value_or(QString()));
            QCOMPARE(cellText(rows, r + 1, column("ghsspd")), stored.ghsspd.value_or(QString()));
            const QJsonValue date = rows.at(r + 1).toArray().at(0);
            if (ips[r] == silent) {
                QVERIFY(date.isNull());
                continue;
            }
            QCOMPARE(date.toObject().value("type").toString(), QStringLiteral("d"));
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(*stored.updateAt);
            QCOMPARE(date.toObject().value("value").toString().left(19), local.toString("yyyy-MM-ddTHH:mm:ss"));
        }
        controller->columns().reorderGridColumns(0, int(before.indexOf("updateAt")));
    }

    // A selected machine whose stored record went away meanwhile keeps its row, as it was selected.
    void aRecordGoneSinceSelectionKeepsItsRow() {
        QTemporaryDir folder;
        ui.pickedPath = folder.path();
        MachineLogModel extra;
        extra.ip = QStringLiteral("127.207.2.20");
        extra.dna = QStringLiteral("short-lived");
        extra.placeId = PlaceService::to()->currentPlaceId();
        extra.machineType = QStringLiteral("Tessel");
        machines()->saveMachineLog(extra);
        select({base + ".2", extra.ip.value()});
        QSqlQuery drop(DbService::to()->manager->database());
        QVERIFY(drop.exec(QStringLiteral("DELETE FROM tb_machine_log WHERE dna = 'short-lived'")));
        const QString path = exported([&] { controller->operations().exports().exportSelection(); });
        QString error;
        const QJsonArray rows = readXlsxRows(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.size(), 3);
        const QStringList order = controller->columns().columnOrder();
        const int dna = int(order.indexOf("dna")) + (order.indexOf("dna") > order.indexOf("ip") ? 1 : 0);
        QCOMPARE(cellText(rows, 2, dna), QStringLiteral("short-lived"));
    }

    // A farm name that is not a file name keeps the export in the picked folder, under the usual pattern.
    void anOddFarmNameStaysOneFileName() {
        QTemporaryDir folder;
        ui.pickedPath = folder.path();
        PlaceService *places = PlaceService::to();
        const QString home = places->currentPlaceId();
        MachineLogModel machine = row(base + ".2");
        places->doAddPlace(Place{QStringLiteral("oddfarm"), QStringLiteral("../A/B:1"), {}});
        places->changeCurrentPlace(QStringLiteral("oddfarm")); // the table now shows that farm, nothing selected
        machine.id.reset();
        machine.placeId = QStringLiteral("oddfarm");
        machine.dna = QStringLiteral("odd-farm-machine");
        machines()->saveMachineLog(machine);
        select({base + ".2"});
        const QString path = exported([&] { controller->onSegmentPressed(QStringLiteral("14")); });
        places->changeCurrentPlace(home);
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("MachineData_.._A_B_1_")), qPrintable(path));
        QCOMPARE(filesIn(folder.path()).size(), 1);
    }

    // Nothing selected, a cancelled picker, a folder that cannot be written: never "导出成功", never a file.
    void exportRefusalsAndFailures_data() {
        QTest::addColumn<bool>("selectSome");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("nothing selected") << false << "{dir}" << QStringList{"alert:错误|请选择机器"};
        QTest::newRow("picker cancelled") << true << "" << QStringList{};
        QTest::newRow("folder gone") << true << "{dir}/gone" << QStringList{"alert:错误|导出失败"};
    }
    void exportRefusalsAndFailures() {
        QFETCH(bool, selectSome);
        QFETCH(QString, picked);
        QFETCH(QStringList, calls);
        QTemporaryDir folder;
        ui.pickedPath = QString(picked).replace("{dir}", folder.path());
        select(selectSome ? QStringList{base + ".1"} : QStringList{});
        controller->operations().exports().exportSelection(); // the fake picker answers at once: all is done on return
        QCOMPARE(ui.calls, calls);
        QCOMPARE(filesIn(folder.path()), QStringList());
    }

    // One machine's log: its live status reply in a file named after it; a stored chip id with path characters
    // stays part of one name inside the picked folder.
    void exportLogWritesTheLiveReply() {
        QTemporaryDir folder;
        ui.pickedPath = folder.path();
        for (const QString &ip : {base + ".1", base + ".2"}) {
            MachineLogModel stored = row(ip);
            stored.dna = QStringLiteral("../up/") + ip;
            machines()->saveMachineLog(stored);
            ui.calls.clear();
            const QString path = exported([&] { controller->operations().exports().exportLog(*stored.id); });
            QCOMPARE(ui.calls, QStringList{"alert:导出成功|导出文件路径"});
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
            QVERIFY2(
                QRegularExpression(
                    QStringLiteral(R"(^TesselMinerLog_%1_\.\._up_%1_\d{13}\.txt$)").arg(QRegularExpression::escape(ip)))
                    .match(QFileInfo(path).fileName())
                    .hasMatch(),
                qPrintable(path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            // The status reply as the miner sent it: the Tessel text or the Antminer JSON.
            const bool antminer = stored.machineType.value_or(QString()).contains(QStringLiteral("蚂蚁矿机"));
            QVERIFY2(antminer ? text.startsWith("{") : text.contains("STATUS="), text.left(200).constData());
        }
        QCOMPARE(filesIn(folder.path()).size(), 2);
    }

    // A machine that does not answer: the operator is told and no empty file appears; a record that has gone is said
    // so too.
    void exportLogOfASilentOrGoneMachine() {
        QTemporaryDir folder;
        ui.pickedPath = folder.path();
        QCOMPARE(exported([&] { controller->operations().exports().exportLog(*row(silent).id); }), QString());
        QCOMPARE(ui.calls, QStringList{"alert:错误|机器未响应, 日志未导出"});
        ui.calls.clear();
        QCOMPARE(exported([&] { controller->operations().exports().exportLog(987654321); }), QString());
        QCOMPARE(ui.calls, QStringList{"alert:错误|该机器记录已不存在"});
        QCOMPARE(filesIn(folder.path()), QStringList());
    }
};

RIGWELL_TEST_MAIN(TestExport)
#include "test_export.moc"
