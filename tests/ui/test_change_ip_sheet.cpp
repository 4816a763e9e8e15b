/*
 * Drives the change-IP sheet through the real main window against a simulated farm of three
 * miners. Each test calls open(), which selects machine rows in the controller's table and presses
 * the action bar segment that opens the sheet, then checks the sheet's widgets and the
 * controller's change-IP operations. init() closes any sheet left open beforehand, so every test
 * starts from a freshly opened one. Listening is started and stopped with the sheet's listen
 * button, and LEDs lit through the farm fixture are expected to show up in the sheet's grid.
 */
#include "controller/change_ip_controller.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "farm_fixture.h"
#include "home/sheets/change_ip_sheet.h"
#include "home/sheets/home_sheets.h"
#include "port/view_regions.h"
#include "shell/main_window.h"
#include "shell/qt_ui_port.h"
#include "style/app_theme.h"
#include "test_env.h"
#include "ui_text.h"
#include "widgets/sheet_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

// The change-IP sheet as the operator uses it: opened from the action bar, the form checked as it is typed, the
// form locked while listening, and the grid following the LEDs lit on simulated miners.
class TestChangeIpSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<SimFarm> farm;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PcHomeController> controller;
    const QString farmNet = QStringLiteral("127.194.1");

    // Clears the selection first so that only rows 1..machines are selected, since the row count
    // decides how the sheet looks (one row gives no listen button). Returns null when no change-IP
    // sheet frame is open or its content is not a ChangeIpSheet.
    ChangeIpSheet *open(int machines) {
        controller->table().clearSelection();
        QList<MachineLogModel> rows;
        for (int i = 1; i <= machines; ++i) {
            MachineLogModel row;
            row.id = i;
            row.ip = farmNet + QLatin1Char('.') + QString::number(i);
            rows << row;
        }
        controller->table().select(rows);
        controller->onSegmentPressed(QStringLiteral("4"));
        SheetFrame *frame = window->uiPort().openedSheet(SheetId::changeIp);
        return frame ? qobject_cast<ChangeIpSheet *>(frame->content()) : nullptr;
    }
    // Selecting all first makes the typed text replace the field's contents instead of being
    // inserted at the cursor.
    static void type(QLineEdit *field, const QString &text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }

private slots:
    void initTestCase() {
        QVERIFY(rigwell::test::startServices());
        AppTheme::applyFont(*qApp); // the program's own font: the sheet's room is measured in it
        ThemeManager::instance().applyStoredMode();
        SimFarmOptions options;
        // The farm serves the same three addresses that open(3) selects, all of one miner type.
        options.segments = {farmNet + QStringLiteral(".1-3")};
        options.tesselPercent = 100;
        options.q905Percent = 0;
        options.antminerPercent = 0;
        QString error;
        // On failure the fixture fills error, which the check below prints.
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));
        window = std::make_unique<MainWindow>();
        window->show();
        controller = std::make_unique<PcHomeController>(HomeServices::registered(&window->uiPort()));
        controller->operations().changeIps().setListenStart({1000, 50});
        HomeSheets::registerAll(window->uiPort(), *controller);
    }

    // Closing the sheet and waiting until its frame is gone keeps one test's sheet from being
    // found by the next test's open().
    void init() {
        controller->closeDialog();
        QTRY_VERIFY(!window->uiPort().openedSheet(SheetId::changeIp));
    }

    void formIsCheckedAsTyped() {
        ChangeIpSheet *sheet = open(3);
        QVERIFY(sheet);
        QCOMPARE(sheet->grid()->rowCount(), 3);
        // Column 2 holds each miner's LED state, which reads off before any listening.
        QCOMPARE(sheet->grid()->item(0, 2)->text(), QStringLiteral("off"));
        QVERIFY(!sheet->segmentMessage()->isVisible());

        // A range ending at 300, beyond what an IPv4 octet holds, is expected to bring up the
        // format hint; QTRY polls until it appears.
        type(sheet->segmentField(), QStringLiteral("127.194.2.1-300"));
        QTRY_VERIFY(sheet->segmentMessage()->isVisible());
        QCOMPARE(sheet->segmentMessage()->text(), QStringLiteral("e.g. 192.168.3.1\ne.g. 192.168.3.1-10"));
        // Narrowing the range to 1-30 hides the hint again, and the check expects this without any
        // wait.
        type(sheet->segmentField(), QStringLiteral("127.194.2.1-30"));
        QVERIFY(!sheet->segmentMessage()->isVisible());

        // The network fields open only with "Manually", and are then required.
        QVERIFY(sheet->maskField()->isReadOnly());
        sheet->manualBox()->click();
        QVERIFY(controller->operations().changeIps().useDefaultMachineGateway());
        QVERIFY(!sheet->maskField()->isReadOnly());
        type(sheet->maskField(), QStringLiteral("255.255.255"));
        QTRY_VERIFY(sheet->maskMessage()->isVisible());
        QCOMPARE(sheet->maskMessage()->text(), QStringLiteral("e.g. 192.168.3.1"));
    }

    void listeningLocksTheFormAndFillsTheGrid() {
        ChangeIpSheet *sheet = open(3);
        QVERIFY(sheet && sheet->listenButton()->isVisible());
        type(sheet->segmentField(), QStringLiteral("127.194.2.1-30"));
        // Starting to listen locks the segment field and the Manually box, and the button switches
        // to its stop label.
        sheet->listenButton()->click();
        QVERIFY(controller->operations().changeIps().isListening());
        QVERIFY(sheet->segmentField()->isReadOnly());
        QVERIFY(!sheet->manualBox()->isEnabled());
        QCOMPARE(sheet->listenButton()->text(), tr_(QStringLiteral("停止")));

        // Lighting the second miner's LED is expected to put it in the grid's first row, numbered
        // 1, with its LED on and the first address of the typed range as its new address. The 5000
        // ms timeout leaves room for the round trip through the simulated farm.
        QVERIFY(farm->setLed(farmNet + QStringLiteral(".2"), true));
        QTRY_COMPARE_WITH_TIMEOUT(sheet->grid()->item(0, 0)->text(), QStringLiteral("1"), 5000);
        QCOMPARE(sheet->grid()->item(0, 1)->text(), farmNet + QStringLiteral(".2"));
        QCOMPARE(sheet->grid()->item(0, 2)->text(), QStringLiteral("on"));
        QCOMPARE(sheet->grid()->item(0, 3)->text(), QStringLiteral("127.194.2.1"));

        // Stopping unlocks the form and clears the order column, while the row itself stays in the
        // grid.
        sheet->listenButton()->click(); // Stop
        QVERIFY(!controller->operations().changeIps().isListening());
        QVERIFY(!sheet->segmentField()->isReadOnly());
        QCOMPARE(sheet->grid()->item(0, 0)->text(), QString());
        QCOMPARE(sheet->listenButton()->text(), tr_(QStringLiteral("开始监听")));
    }

    // "Is monitoring LED status" shows only while listening; the buttons stay where they are while the form's
    // messages come and go, listening starts and the grid fills, so a click on "Listen start" never misses.
    void buttonsStayInPlaceAndTheDescriptionFollowsListening() {
        ChangeIpSheet *sheet = open(3);
        QVERIFY(sheet);
        SheetFrame *frame = window->uiPort().openedSheet(SheetId::changeIp);
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        const QString monitoring = tr_(QStringLiteral("更换IP描述"));
        QVERIFY(sheet->description()->text() != monitoring);
        const QRect sheetAt = frame->geometry();
        // Places are measured in the frame's coordinates, so moving the sheet and moving a button
        // inside it both count as a change.
        const auto placeOf = [frame](QWidget *button) { return QRect(button->mapTo(frame, QPoint()), button->size()); };
        const QRect listenAt = placeOf(sheet->listenButton());
        const QRect saveAt = placeOf(sheet->saveButton());
        const auto buttonsStayed = [&] {
            QTest::qWait(50); // the layout settles
            QCOMPARE(frame->geometry(), sheetAt);
            QCOMPARE(placeOf(sheet->saveButton()), saveAt);
            // Only the listen button's top-left corner is compared, because its text, and so its
            // width, changes between start and stop.
            QCOMPARE(placeOf(sheet->listenButton()).topLeft(), listenAt.topLeft());
        };

        // Turning Manually on with every field invalid shows all the messages at once, which makes
        // the form as tall as it gets.
        sheet->manualBox()->click();
        type(sheet->segmentField(), QStringLiteral("127.194.2.1-300"));
        for (QLineEdit *field : {sheet->maskField(), sheet->gatewayField(), sheet->dns1Field(), sheet->dns2Field()})
            type(field, QStringLiteral("x"));
        QTRY_VERIFY(sheet->segmentMessage()->isVisible());
        QVERIFY(sheet->maskMessage()->isVisible());
        buttonsStayed();

        // Turning Manually off and typing a valid range lets listening start.
        sheet->manualBox()->click();
        type(sheet->segmentField(), QStringLiteral("127.194.2.1-30"));
        sheet->listenButton()->click();
        QVERIFY(controller->operations().changeIps().isListening());
        QCOMPARE(sheet->description()->text(), monitoring);
        QVERIFY(farm->setLed(farmNet + QStringLiteral(".3"), true));
        QTRY_COMPARE_WITH_TIMEOUT(sheet->grid()->item(0, 0)->text(), QStringLiteral("1"), 5000);
        buttonsStayed();

        sheet->listenButton()->click(); // Stop
        QVERIFY(!controller->operations().changeIps().isListening());
        QVERIFY(sheet->description()->text() != monitoring);
        buttonsStayed();
    }

    void oneMachineHasNoListenButton() {
        ChangeIpSheet *sheet = open(1);
        QVERIFY(sheet);
        // With a single machine selected the sheet offers only saving, not listening.
        QVERIFY(!sheet->listenButton()->isVisible());
        QVERIFY(sheet->saveButton()->isVisible());
    }
};

// The moc file included next holds the meta-object code for the Q_OBJECT class declared in this
// .cpp.
RIGWELL_GUI_TEST_MAIN(TestChangeIpSheet)
#include "test_change_ip_sheet.moc"
