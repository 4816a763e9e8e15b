/*
 * Drives the batch-operation sheets in a real, shown MainWindow against a simulated farm of three
 * loopback boards. initTestCase starts the services and farm, builds a PcHomeController on the
 * window's UI port and registers the home sheets with it; a second controller, `scripted`, talks
 * to FakeUiPort so its confirmations can be answered and inspected. `open` presses an action-bar
 * code and returns the content of the frame the port opened, and `selectFarm` replaces the table
 * selection with farm addresses. init closes any open sheet, but pools added and selections made
 * by one test carry into later ones, so Qt Test's declaration order matters.
 */
#include "controller/batch_command_runner.h"
#include "controller/change_pool_controller.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "controller/send_command_controller.h"
#include "controller/switch_mode_controller.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "home/sheets/batch_failures_sheet.h"
#include "home/sheets/change_pool_sheet.h"
#include "home/sheets/home_sheets.h"
#include "home/sheets/send_command_sheet.h"
#include "home/sheets/switch_mode_sheet.h"
#include "service/place_service.h"
#include "shell/main_window.h"
#include "shell/qt_ui_port.h"
#include "style/app_theme.h"
#include "test_env.h"
#include "ui_text.h"
#include "widgets/message_bar.h"
#include "widgets/sheet_close_button.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>

namespace {

// A table row with only id and ip set, enough to select machines by address.
MachineLogModel machine(qint64 id, const QString &ip) {
    MachineLogModel row;
    row.id = id;
    row.ip = ip;
    return row;
}

// Every profile shares worker farm7 and one pool1 URL and leaves pool2 empty, which the card label
// checks rely on.
PoolModel profile(const QString &id, const QString &name, const QString &password) {
    PoolModel pool;
    pool.id = id;
    pool.name = name;
    pool.worker = QStringLiteral("farm7");
    pool.pool1 = QStringLiteral("stratum+tcp://pool.example:3333");
    pool.password = password;
    return pool;
}

// A missing label yields a marker text, so the comparison fails with a visible value instead of
// dereferencing null.
QString labelText(const PoolCard *card, const char *field) {
    const auto *label = card->findChild<QLabel *>(QLatin1String(field));
    return label ? label->text() : QStringLiteral("<missing>");
}

} // namespace

// The send-command, change-pool and switch-mode sheets as the operator uses them: opened from the action bar's
// codes through the window's UI port, and, where the controller asks for confirmation, against a scripted port.
class TestBatchSheets : public QObject {
    Q_OBJECT

    std::unique_ptr<SimFarm> farm;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PcHomeController> controller;
    FakeUiPort fakeUi;
    std::unique_ptr<PcHomeController> scripted; // its confirmations go to fakeUi
    QString base;

    // Null when no frame with that id opened or its content is not of type Sheet.
    template <typename Sheet> Sheet *open(const char *code, const QString &sheetId) {
        controller->onSegmentPressed(QLatin1String(code));
        SheetFrame *frame = window->uiPort().openedSheet(sheetId);
        return frame ? qobject_cast<Sheet *>(frame->content()) : nullptr;
    }

    // The round button of the frame, as the operator closes a sheet.
    bool closeByButton(const QString &sheetId) {
        SheetFrame *frame = window->uiPort().openedSheet(sheetId);
        auto *button = frame ? frame->findChild<SheetCloseButton *>() : nullptr;
        if (!button)
            return false;
        button->click();
        // Polls up to 3 s because the frame may close after the click returns; true only once the
        // port no longer reports it open.
        return QTest::qWaitFor([&] { return !window->uiPort().isSheetOpen(sheetId); }, 3000);
    }

    void selectFarm(int count) {
        // Cleared first so earlier rows do not stay selected; count 2 selects base.1 and base.2
        // with ids 1 and 2.
        controller->table().clearSelection();
        QList<MachineLogModel> rows;
        for (int i = 1; i <= count; ++i)
            rows << machine(i, base + QLatin1Char('.') + QString::number(i));
        controller->table().select(rows);
    }

private slots:
    void initTestCase() {
        // Services must be ready before the farm starts, since startFarm adds its segment to the
        // current place.
        QVERIFY(rigwell::test::startServices());
        ThemeManager::instance().applyStoredMode();
        base = rigwell::test::loopbackBase();
        SimFarmOptions options;
        // One segment of three addresses, base.1 to base.3, which selectFarm picks from.
        options.segments = {base + ".1-3"};
        options.tesselPercent = 100; // ordinary boards: they echo an unknown LED option in their reply
        options.q905Percent = 0;
        options.antminerPercent = 0;
        QString error;
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));

        window = std::make_unique<MainWindow>();
        window->show();
        controller = std::make_unique<PcHomeController>(HomeServices::registered(&window->uiPort()));
        // A short batch timeout lets machines that never answer, such as base.200 and base.201,
        // fail well within the tests' 20 s waits.
        controller->operations().batches().setTimeoutMs(1500);
        HomeSheets::registerAll(window->uiPort(), *controller);
        // Same registered services as the window's controller, but fakeUi as its port, so its
        // dialogs land in fakeUi.calls instead of on screen.
        scripted = std::make_unique<PcHomeController>(HomeServices::registered(&fakeUi));
    }

    void init() {
        controller->closeDialog();
        // QTRY_VERIFY polls because a sheet may finish closing after closeDialog returns.
        QTRY_VERIFY(!window->uiPort().openedSheet(QStringLiteral("send_command")));
        QTRY_VERIFY(!window->uiPort().openedSheet(QStringLiteral("change_pool")));
        QTRY_VERIFY(!window->uiPort().openedSheet(QStringLiteral("switch_mode")));
        // Only calls are cleared; confirmAnswer keeps whatever the last test set.
        fakeUi.calls.clear();
    }

    void sendCommandRequiresACommand() {
        selectFarm(2);
        auto *sheet = open<SendCommandSheet>("6", QStringLiteral("send_command"));
        QVERIFY(sheet);
        // The recipients are the selected addresses joined by " , ", e.g. base.1 , base.2.
        QCOMPARE(sheet->sendToField()->toPlainText(), base + ".1 , " + base + ".2");
        QVERIFY(sheet->sendToField()->isReadOnly());
        QVERIFY(sheet->commandMessage()->isHidden()); // nothing typed yet

        // The spy proves a click with an empty command never starts sending.
        QSignalSpy sending(&controller->operations().sendCommands(), &SendCommandController::sendingChanged);
        sheet->sendButton()->click();
        QVERIFY(!sheet->commandMessage()->isHidden());
        QCOMPARE(sheet->commandMessage()->text(), tr_(QStringLiteral("该字段为必填项")));
        QCOMPARE(sending.count(), 0);
        QVERIFY(sheet->sendingBar()->isHidden());

        // Validated while typing: blanks alone are still no command.
        QTest::keyClicks(sheet->commandField(), QStringLiteral("  "));
        QVERIFY(!sheet->commandMessage()->isHidden());
        QTest::keyClicks(sheet->commandField(), QStringLiteral("estats"));
        QVERIFY(sheet->commandMessage()->isHidden());
        // The stored text keeps the leading blanks; they only count as empty for validation.
        QCOMPARE(controller->operations().sendCommands().commandText(), QStringLiteral("  estats"));
    }

    void sendCommandListsRepliesAsPlainText() {
        selectFarm(3);
        MachineLogModel silent = machine(99, base + ".200"); // nothing listens there
        // select adds the silent machine to the three farm machines without clearing them, so four
        // addresses get the command.
        controller->table().select({silent});
        auto *sheet = open<SendCommandSheet>("6", QStringLiteral("send_command"));
        QVERIFY(sheet);

        QSignalSpy sending(&controller->operations().sendCommands(), &SendCommandController::sendingChanged);
        // The command carries markup so the list can be checked to show it as literal characters.
        QTest::keyClicks(sheet->commandField(), QStringLiteral("ascset|0,led,<b>x</b>"));
        sheet->sendButton()->click();
        QVERIFY(!sheet->sendingBar()->isHidden());
        // Up to 20 s for the silent address to time out before sending ends.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->operations().sendCommands().isSending(), 20000);
        QVERIFY(sheet->sendingBar()->isHidden());

        const QString shown = sheet->responseList()->toPlainText();
        // Four replies: the three boards plus the silent address.
        QCOMPARE(controller->operations().sendCommands().commandResponseMap().size(), 4);
        for (const auto &[address, reply] : controller->operations().sendCommands().commandResponseMap()) {
            // Each reply must follow its address on the next line; only the first line of the
            // translated reply is matched.
            QVERIFY2(shown.contains(address + QLatin1Char('\n') + tr_(reply).split(QLatin1Char('\n')).first()),
                     qPrintable(shown));
        }
        QVERIFY2(shown.contains(QStringLiteral("<b>x</b>")), qPrintable(shown)); // markup stays characters
        QVERIFY2(shown.contains(base + ".200\n" + tr_(QStringLiteral("未响应"))), qPrintable(shown));
        QVERIFY(sheet->responseList()->isReadOnly());
        QVERIFY(sheet->responseList()->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // "Check" in the summary lists each failed machine with why, as plain text, and the table can follow it.
    void checkListsFailuresWithTheirReasons() {
        selectFarm(2);
        // Added to the two selected machines; only this address should fail.
        controller->table().select({machine(98, base + ".201")}); // nothing listens there
        QSignalSpy finished(&controller->operations().batches(), &BatchCommandRunner::batchFinished);
        controller->onSegmentPressed("2");
        // The summary bar is checked only after batchFinished, once every machine has answered or
        // timed out.
        QVERIFY(finished.wait(20000));
        auto *bar = window->findChild<MessageBar *>();
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        // The failure text is matched with its count parameter, 1 for base.201.
        QVERIFY2(bar->text().contains(tr_(UiText("操作失败", {{"count", "1"}}))), qPrintable(bar->text()));
        bar->actionButton()->click();
        SheetFrame *frame = window->uiPort().openedSheet(QStringLiteral("batch_failures"));
        QVERIFY(frame);
        auto *sheet = qobject_cast<BatchFailuresSheet *>(frame->content());
        QVERIFY(sheet);
        QCOMPARE(sheet->list()->rowCount(), 1);
        // Column 0 holds the address and column 2 the reason.
        QCOMPARE(sheet->list()->item(0, 0)->text(), base + ".201");
        QCOMPARE(sheet->list()->item(0, 2)->text(), tr_(QStringLiteral("未响应")));
        sheet->showInTableButton()->click();
        QTRY_VERIFY(!window->uiPort().isSheetOpen(QStringLiteral("batch_failures")));
        // Showing in the table closes the sheet and searches for the failed address followed by a
        // comma.
        QCOMPARE(controller->table().searchText(), base + ".201,");
        // An empty submit follows, so later tests do not start with this search in place.
        controller->onSubmitted(QString());
    }

    // The close button runs closeDialog: the sheet closes and the inputs it left behind are gone.
    void closeButtonEmptiesTheSheet_data() {
        // Each row pairs an action-bar code with the sheet it opens: 6, 7 and 5.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sheetId");
        QTest::newRow("send command") << "6"
                                      << "send_command";
        QTest::newRow("change pool") << "7"
                                     << "change_pool";
        QTest::newRow("switch mode") << "5"
                                     << "switch_mode";
    }
    void closeButtonEmptiesTheSheet() {
        QFETCH(QString, code);
        QFETCH(QString, sheetId);
        selectFarm(1);
        controller->onSegmentPressed(code);
        QVERIFY(window->uiPort().isSheetOpen(sheetId));
        // State is set on all three sub-controllers whichever sheet is open, so the checks below
        // show closeDialog empties every one of them, not only the visible sheet's.
        controller->operations().sendCommands().setCommandText(QStringLiteral("estats"));
        controller->operations().sendCommands().parseCommandAndSave(
            {MachineResult{base + ".1", {QStringLiteral("ok")}}});
        controller->operations().changePools().selectPool(profile(QStringLiteral("p"), QStringLiteral("p"), QString()));
        controller->operations().switchModes().changeSwitchMode(QStringLiteral("3"));
        controller->operations().switchModes().setPowerLevel(QStringLiteral("12"));

        QVERIFY(closeByButton(sheetId));
        QVERIFY(controller->operations().sendCommands().commandText().isEmpty());
        QVERIFY(controller->operations().sendCommands().commandResponseMap().isEmpty());
        QVERIFY(controller->operations().changePools().selectPoolId().isEmpty());
        // The mode goes back to "1" rather than empty, and the level typed for mode "3" is gone.
        QCOMPARE(controller->operations().switchModes().selectMode(), QStringLiteral("1"));
        QVERIFY(controller->operations().switchModes().powerLevel().isEmpty());
    }

    void changePoolWithoutProfilesLeadsToAddingOne() {
        // Must run before changePoolCardsFollowTheSelection, which adds profiles no test removes.
        QVERIFY(PlaceService::to()->pools().poolList().isEmpty());
        auto *sheet = open<ChangePoolSheet>("7", QStringLiteral("change_pool"));
        QVERIFY(sheet);
        QVERIFY(sheet->cards().isEmpty());
        // With no profiles, the save button asks for pool settings instead and closes the sheet.
        QCOMPARE(sheet->saveButton()->text(), tr_(QStringLiteral("新建矿池")));
        QSignalSpy requested(controller.get(), &PcHomeController::poolSettingsRequested);
        sheet->saveButton()->click();
        QCOMPARE(requested.count(), 1);
        QTRY_VERIFY(!window->uiPort().isSheetOpen(QStringLiteral("change_pool")));
    }

    void changePoolCardsFollowTheSelection() {
        // The name carries markup and a password, to check the card shows the one as plain text
        // and masks the other.
        PlaceService::to()->pools().addPool(
            profile(QStringLiteral("a"), QStringLiteral("<b>Main</b>"), QStringLiteral("s3cret")));
        PlaceService::to()->pools().addPool(profile(QStringLiteral("b"), QStringLiteral("Backup"), QString()));
        auto *sheet = open<ChangePoolSheet>("7", QStringLiteral("change_pool"));
        QVERIFY(sheet);
        QCOMPARE(sheet->cards().size(), 2);
        QCOMPARE(sheet->saveButton()->text(), tr_(QStringLiteral("保存")));
        PoolCard *first = sheet->cards()[0];
        PoolCard *second = sheet->cards()[1];
        QCOMPARE(labelText(first, "name"), QStringLiteral("<b>Main</b>"));
        QCOMPARE(first->findChild<QLabel *>(QStringLiteral("name"))->textFormat(), Qt::PlainText);
        // A set password shows as six asterisks whatever its length; an empty one shows nothing
        // after the label.
        QCOMPARE(labelText(first, "password"), QStringLiteral("Password: ******"));
        QCOMPARE(labelText(second, "password"), QStringLiteral("Password: "));
        QCOMPARE(labelText(first, "pool2"), QStringLiteral("Pool 2: "));
        QCOMPARE(labelText(first, "worker"), QStringLiteral("Worker: farm7"));

        QVERIFY(!first->isSelected() && !second->isSelected());
        // A click on the card selects it in the controller; the selected card gets the theme's
        // secondary colour at the selected width, the other width 0.
        QTest::mouseClick(second, Qt::LeftButton);
        QCOMPARE(controller->operations().changePools().selectPoolId(), QStringLiteral("b"));
        QCOMPARE(second->borderWidth(), PoolCard::selectedBorderWidth);
        QCOMPARE(second->borderColor(), ThemeManager::instance().scheme().secondary);
        QCOMPARE(first->borderWidth(), 0.0);

        // Selecting through the controller updates the existing cards in place.
        controller->operations().changePools().selectPool(first->profile());
        QVERIFY(first->isSelected());
        QVERIFY(!second->isSelected());
        QCOMPARE(sheet->cards()[0], first); // a new selection keeps the cards (and the scroll position)

        // Worker-with-address is work type 1 and checked by default; workerAlone is 2, and setting
        // 1 from the controller checks the first radio again.
        QVERIFY(sheet->workerWithAddress()->isChecked());
        sheet->workerAlone()->click();
        QCOMPARE(controller->operations().changePools().workType(), 2);
        controller->operations().changePools().setWorkType(1);
        QVERIFY(sheet->workerWithAddress()->isChecked());
    }

    void changePoolSaveAsksBeforeChanging() {
        // A sheet built directly on scripted, outside the window, so its alerts and confirmations
        // go to fakeUi; answering no keeps the change from running.
        ChangePoolSheet sheet(*scripted);
        fakeUi.confirmAnswer = false;
        sheet.saveButton()->click();
        // Without a chosen pool, save alerts instead of confirming; title and message keys are
        // recorded.
        QCOMPARE(fakeUi.calls, QStringList{QStringLiteral("alert:错误|请选择矿池")});
        fakeUi.calls.clear();
        scripted->table().select({machine(1, base + ".1")});
        // The first card exists only because the previous test added two profiles.
        QTest::mouseClick(sheet.cards().first(), Qt::LeftButton);
        sheet.saveButton()->click();
        QCOMPARE(fakeUi.calls, QStringList{QStringLiteral("confirm:注意")});
        // Clears scripted's selection again before later tests.
        scripted->table().clearSelection();
    }

    void switchModeShowsTheLevelForPowerModeOnly() {
        auto *sheet = open<SwitchModeSheet>("5", QStringLiteral("switch_mode"));
        QVERIFY(sheet);
        // Three modes; index 2 is the power mode with value "3", the only one with a level row.
        QCOMPARE(sheet->modeBox()->count(), 3);
        QCOMPARE(sheet->modeBox()->itemText(2), tr_(QStringLiteral("Power模式")));
        QVERIFY(sheet->levelRow()->isHidden());
        QVERIFY(sheet->restartNo()->isChecked());

        sheet->modeBox()->setCurrentIndex(2);
        QCOMPARE(controller->operations().switchModes().selectMode(), QStringLiteral("3"));
        QVERIFY(!sheet->levelRow()->isHidden());
        QVERIFY(sheet->levelMessage()->isHidden());
        QTest::keyClicks(sheet->levelField(), QStringLiteral("12"));
        QCOMPARE(controller->operations().switchModes().powerLevel(), QStringLiteral("12"));

        // Another mode and back: the level starts empty again.
        sheet->modeBox()->setCurrentIndex(1);
        QVERIFY(sheet->levelRow()->isHidden());
        sheet->modeBox()->setCurrentIndex(2);
        // Switching away and back empties the level field and hides its message.
        QVERIFY(sheet->levelField()->text().isEmpty());
        QVERIFY(sheet->levelMessage()->isHidden());

        sheet->restartYes()->click();
        // Restart yes maps to restartType 1; no is checked by default.
        QCOMPARE(controller->operations().switchModes().restartType(), 1);
    }

    void switchModeLevelMessages_data() {
        // Valid levels include 12 here and 3 in the last test, while 7 and 17 both fail the range
        // check.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("messageKey");
        QTest::newRow("empty") << ""
                               << "该字段为必填项";
        QTest::newRow("not a number") << "abc"
                                      << "该字段必须为数字";
        QTest::newRow("between the ranges") << "7"
                                            << "该数字必须介于";
        QTest::newRow("above the ranges") << "17"
                                          << "该数字必须介于";
        QTest::newRow("valid") << "12"
                               << "";
    }
    void switchModeLevelMessages() {
        QFETCH(QString, typed);
        QFETCH(QString, messageKey);
        auto *sheet = open<SwitchModeSheet>("5", QStringLiteral("switch_mode"));
        QVERIFY(sheet);
        sheet->modeBox()->setCurrentIndex(2);
        // Typing and erasing a 9 marks the field as edited, so the empty row shows its message
        // instead of the untouched, hidden state.
        QTest::keyClicks(sheet->levelField(), QStringLiteral("9"));
        QTest::keyClick(sheet->levelField(), Qt::Key_Backspace);
        QTest::keyClicks(sheet->levelField(), typed);
        // Hidden exactly when no message is expected.
        QCOMPARE(sheet->levelMessage()->isHidden(), messageKey.isEmpty());
        if (!messageKey.isEmpty())
            QCOMPARE(sheet->levelMessage()->text(), tr_(messageKey));
    }

    void switchModeSaveAsksOnlyForAValidLevel() {
        SwitchModeSheet sheet(*scripted);
        // Answering no keeps the switch from starting; only the asking is checked.
        fakeUi.confirmAnswer = false;
        sheet.modeBox()->setCurrentIndex(2);
        sheet.saveButton()->click();
        QVERIFY(fakeUi.calls.isEmpty()); // the field says why
        QCOMPARE(sheet.levelMessage()->text(), tr_(QStringLiteral("该字段为必填项")));
        // 3 is a valid level, so the next save asks for confirmation.
        QTest::keyClicks(sheet.levelField(), QStringLiteral("3"));
        sheet.saveButton()->click();
        QCOMPARE(fakeUi.calls, QStringList{QStringLiteral("confirm:注意")});
    }
};

// A QApplication is needed because the window and sheets are real widgets, all inside an isolated
// environment.
RIGWELL_GUI_TEST_MAIN(TestBatchSheets)
#include "test_batch_sheets.moc"
