/*
 * Drives the log-monitoring sheet through a real main window and home controller, the way an
 * operator would. The sheet is reached only through the controller's segment press and the UI
 * port's record of opened sheets. Every check reads both the widgets and the controller's
 * monitor-log operations, so text typed into the sheet must be mirrored there at once. Each test
 * opens its own sheet and closes it before returning, so the next test starts from a closed sheet.
 */
#include "controller/home_operations.h"
#include "controller/monitor_log_controller.h"
#include "controller/pc_home_controller.h"
#include "farm_fixture.h"
#include "home/sheets/home_sheets.h"
#include "home/sheets/monitor_log_sheet.h"
#include "port/view_regions.h"
#include "shell/main_window.h"
#include "shell/qt_ui_port.h"
#include "style/app_theme.h"
#include "test_env.h"
#include "ui_text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The log-monitoring sheet as the operator uses it: opened from the action bar, the frequency checked as it is
// typed, the cycle drop-down, and Save starting the job and emptying the sheet.
class TestMonitorLogSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PcHomeController> controller;
    // Monitoring rounds are given this directory as their root, so any files a round writes land
    // in a folder that is removed with the test object.
    QTemporaryDir root;

    // Opens the sheet the way the action bar does and fetches it from the UI port. It returns
    // nullptr when no frame opened or the content is not a MonitorLogSheet, so every caller checks
    // the result with QVERIFY.
    MonitorLogSheet *open() {
        controller->onSegmentPressed(QStringLiteral("12"));
        SheetFrame *frame = window->uiPort().openedSheet(SheetId::monitorLog);
        return frame ? qobject_cast<MonitorLogSheet *>(frame->content()) : nullptr;
    }

private slots:
    // Sheets are registered on the window's UI port before any segment press, or open() would find
    // no frame. The 200 ms round timeout keeps Save from waiting long on a machine that never
    // answers.
    void initTestCase() {
        QVERIFY(rigwell::test::startServices());
        ThemeManager::instance().applyStoredMode();
        window = std::make_unique<MainWindow>();
        window->show();
        controller = std::make_unique<PcHomeController>(HomeServices::registered(&window->uiPort()));
        HomeSheets::registerAll(window->uiPort(), *controller);
        MonitorRoundStart start;
        start.root = root.path();
        start.timeoutMs = 200;
        controller->operations().monitorLogs().job().setRoundStart(start);
    }

    // An empty message means the typed text is accepted and the message label stays hidden; every
    // other row names the text the label must show.
    void frequencyMessagesAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "abc"
                                 << "请输入数字";
        QTest::newRow("zero") << "0"
                              << "请输入1-3600之间的数字";
        QTest::newRow("too many") << "3601"
                                  << "请输入1-3600之间的数字";
        QTest::newRow("fraction") << "2.5"
                                  << "请输入1-3600之间的数字";
        QTest::newRow("good") << "60"
                              << "";
    }
    // Each row clears the field at the end and expects the required-field message, so emptying a
    // field is also checked on every row. The test waits for the sheet to close so the next row
    // opens a fresh one.
    void frequencyMessagesAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        MonitorLogSheet *sheet = open();
        QVERIFY(sheet);
        QVERIFY(sheet->frequencyMessage()->isHidden()); // nothing typed yet
        QTest::keyClicks(sheet->frequencyField(), typed);
        // The controller's text must already match after the keystrokes, before any Save.
        QCOMPARE(controller->operations().monitorLogs().frequencyText(), typed);
        QCOMPARE(sheet->frequencyMessage()->isHidden(), message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(sheet->frequencyMessage()->text(), tr_(message));
        sheet->frequencyField()->selectAll();
        QTest::keyClick(sheet->frequencyField(), Qt::Key_Backspace);
        QCOMPARE(sheet->frequencyMessage()->text(), tr_(QStringLiteral("该字段为必填项")));
        controller->closeDialog();
        QTRY_VERIFY(!window->uiPort().isSheetOpen(SheetId::monitorLog));
    }

    void saveStartsTheJobAndEmptiesTheSheet() {
        MonitorLogSheet *sheet = open();
        QVERIFY(sheet);
        // The drop-down offers six cycles and starts on 50.
        QCOMPARE(sheet->cycleBox()->count(), 6);
        QCOMPARE(sheet->cycleBox()->currentText(), QStringLiteral("50"));
        sheet->cycleBox()->setCurrentIndex(sheet->cycleBox()->findText(QStringLiteral("1000")));
        // Choosing 1000 stores key "4" in the controller; after Save the job reports the cycle as
        // 1000.
        QCOMPARE(controller->operations().monitorLogs().monitoringCycleKey(), QStringLiteral("4"));

        // Save with nothing typed shows the field's message and starts nothing.
        sheet->saveButton()->click();
        QVERIFY(!sheet->frequencyMessage()->isHidden());
        QVERIFY(!controller->operations().monitorLogs().isMonitoring());

        // Save is tried again only once a machine is selected in the table and a valid frequency
        // is typed.
        MachineLogModel row;
        row.id = 1;
        row.ip = QStringLiteral("127.201.3.9"); // nothing listens there
        controller->table().select({row});
        QTest::keyClicks(sheet->frequencyField(), QStringLiteral("120"));
        sheet->saveButton()->click();
        QVERIFY(controller->operations().monitorLogs().isMonitoring());
        // The job holds the chosen cycle as a number, not the drop-down key.
        QCOMPARE(controller->operations().monitorLogs().job().monitorLogModel()->monitoringCycle, 1000);
        QTRY_VERIFY(!window->uiPort().isSheetOpen(SheetId::monitorLog));

        // A sheet opened after a successful Save is back to its defaults: cycle 50, empty field,
        // message hidden.
        sheet = open();
        QVERIFY(sheet);
        QCOMPARE(sheet->cycleBox()->currentText(), QStringLiteral("50"));
        QCOMPARE(sheet->frequencyField()->text(), QString());
        QVERIFY(sheet->frequencyMessage()->isHidden());
        // Stopping the job keeps a monitoring round from running on after the test.
        controller->operations().monitorLogs().stopMonitorLog();
        controller->closeDialog();
    }
};

RIGWELL_GUI_TEST_MAIN(TestMonitorLogSheet)
#include "test_monitor_log_sheet.moc"
