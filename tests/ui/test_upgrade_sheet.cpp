/*
 * Drives the upgrade sheet end to end against a simulated farm. initTestCase starts the farm,
 * builds the main window and the home controller, registers the sheets and selects one machine
 * row. Each test opens the sheet by pressing a segment on the controller, gives it a file through
 * synthetic drag and drop events, and then reads the sheet's widgets. The second test starts a run
 * on the controller's upgrade controller and waits for its finished signal. The sheet and that run
 * share the upgrade controller's command list and running state.
 */
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "controller/upgrade_controller.h"
#include "engine/machine_operation.h"
#include "farm_fixture.h"
#include "home/sheets/home_sheets.h"
#include "home/sheets/upgrade_sheet.h"
#include "shell/main_window.h"
#include "shell/qt_ui_port.h"
#include "style/app_theme.h"
#include "test_env.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

// The upgrade sheet as the operator uses it: a file dropped on the area, cleared again, and a run whose button
// stays off until it ends while the pane fills with each machine's progress.
class TestUpgradeSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<SimFarm> farm;
    // Members are destroyed in reverse order of declaration, so the controller goes before the
    // window whose ui port it was handed, and the farm goes last.
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PcHomeController> controller;
    QTemporaryDir files;
    const QString ip = QStringLiteral("127.183.1.1");

    // The tests expect pressing segment "9" to open the upgrade sheet. This returns null when no
    // sheet is open under "upgrade" or its content is not an UpgradeSheet, and the callers'
    // QVERIFY turns that into a failure.
    UpgradeSheet *openSheet() {
        controller->onSegmentPressed(QStringLiteral("9"));
        SheetFrame *frame = window->uiPort().openedSheet(QStringLiteral("upgrade"));
        return frame ? qobject_cast<UpgradeSheet *>(frame->content()) : nullptr;
    }
    // Writes size bytes of 'f' into the temporary directory and returns the full path. It returns
    // an empty string if the file cannot be opened or the write comes up short.
    QString writeFile(const QString &name, int size) {
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'f')) != size)
            return QString();
        return file.fileName();
    }
    // Sends a drag-enter and then a drop at the same point, both carrying one local file URL, in
    // the order a real drag delivers them.
    static void drop(QWidget *area, const QString &path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &dropped);
    }

private slots:
    void initTestCase() {
        QVERIFY(files.isValid());
        QVERIFY(rigwell::test::startServices());
        ThemeManager::instance().applyStoredMode();
        SimFarmOptions options;
        // One segment, holding the same address that the test selects and later upgrades; every
        // simulated machine is a Tessel.
        options.segments = {QStringLiteral("127.183.1.1")};
        options.tesselPercent = 100;
        options.q905Percent = 0;
        options.antminerPercent = 0;
        QString error;
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));
        window = std::make_unique<MainWindow>();
        window->show();
        controller = std::make_unique<PcHomeController>(HomeServices::registered(&window->uiPort()));
        controller->operations().upgrades().setTimeouts({1500, 3000, 1500});
        HomeSheets::registerAll(window->uiPort(), *controller);
        MachineLogModel row;
        row.id = 1;
        row.ip = ip;
        // The sheet's send-to field is filled from this selection and is later checked to hold
        // exactly this address.
        controller->table().select({row});
    }

    void droppedFileEnablesUpgradeUntilCleared() {
        UpgradeSheet *sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(!sheet->upgradeButton()->isEnabled());
        QVERIFY(sheet->uploadButton()->isVisibleTo(sheet));
        QCOMPARE(sheet->sendToField()->toPlainText(), ip);

        // The name contains markup characters. The label must show the name character for
        // character, with its format forced to plain text so nothing is rendered.
        drop(sheet->dropArea(), writeFile(QStringLiteral("<i>fw<i>.BMU"), 3000));
        QCOMPARE(sheet->fileName()->text(), QStringLiteral("<i>fw<i>.BMU"));
        QCOMPARE(sheet->fileName()->textFormat(), Qt::PlainText);
        QVERIFY(!sheet->uploadButton()->isVisibleTo(sheet));
        QVERIFY(sheet->upgradeButton()->isEnabled());
        // Once a file is held, the drop area is at full opacity.
        QCOMPARE(static_cast<QGraphicsOpacityEffect *>(sheet->dropArea()->graphicsEffect())->opacity(), 1.0);

        sheet->clearButton()->click();
        QVERIFY(!sheet->upgradeButton()->isEnabled());
        QVERIFY(sheet->uploadButton()->isVisibleTo(sheet));
        // Clearing also empties the controller's command list, not only the sheet's widgets.
        QVERIFY(controller->operations().upgrades().upgradeCommandList().isEmpty());
    }

    void buttonStaysOffWhileARunGoesOn() {
        UpgradeSheet *sheet = openSheet();
        QVERIFY(sheet);
        QTest::qWait(2200); // the busy overlay of the last load blocks input until 2 s after it
        drop(sheet->dropArea(), writeFile(QStringLiteral("fw.aup"), 30000));
        QVERIFY(sheet->upgradeButton()->isEnabled());

        ScanIpModel item;
        item.ip = ip;
        item.port = 4028;
        QSignalSpy finished(&controller->operations().upgrades(), &UpgradeController::upgradeFinished);
        // The run is started directly on the controller with the sheet's commands plus one more.
        // The farm's reboot count below shows that this extra command reached the machine.
        QVERIFY(controller->operations().upgrades().multiUpgradeAction(
            {{item}}, controller->operations().upgrades().upgradeCommandList() + QStringList{"ascset|0,reboot,1"}));
        // This is checked as soon as the call returns, so the button must go off synchronously
        // when the run starts.
        QVERIFY(!sheet->upgradeButton()->isEnabled());
        // Waits up to 30 s for the finished signal; the button must come back on only after it
        // arrives.
        QVERIFY(finished.wait(30000));
        QVERIFY(sheet->upgradeButton()->isEnabled());
        const QString pane = sheet->responseList()->toPlainText();
        // The pane's first line must be the machine's address and the pane must report completion.
        // On failure, the whole pane is printed.
        QVERIFY2(pane.startsWith(ip + "\n") && pane.contains("upgrade complete"), qPrintable(pane));
        QCOMPARE(farm->state(ip).reboots, 1);
    }
};

RIGWELL_GUI_TEST_MAIN(TestUpgradeSheet)
#include "test_upgrade_sheet.moc"
