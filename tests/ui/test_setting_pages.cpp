/*
 * Drives the settings screen through a PcSettingPage and the sheets built on the same
 * PcSettingController, checking what each table, card and form shows after clicks and typing. One
 * controller and one page are built in initTestCase and kept for the whole run, so farms, segments
 * and pools added by earlier tests are still there in later ones. For that reason tests count rows
 * before acting and compare against that count plus one. The FakeUiPort stands in for the
 * operator: it records each port call as a string in ui.calls, which init clears, and answers
 * confirmations from confirmAnswer. A few tests build a MainWindow so that sheets open by id
 * through its real port.
 */
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "test_env.h"

#include "app/secret_box.h"
#include "app/service_registry.h"
#include "controller/pc_home_controller.h"
#include "controller/pc_navigator_controller.h"
#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "service/place_service.h"
#include "setting/general_setting_page.h"
#include "setting/pc_setting_page.h"
#include "setting/place_setting_page.h"
#include "setting/pool_setting_page.h"
#include "setting/scan_ip_setting_page.h"
#include "setting/schedule_setting_page.h"
#include "setting/setting_header.h"
#include "setting/setting_table.h"
#include "setting/setting_widgets.h"
#include "setting/sheets/credential_sheet.h"
#include "setting/sheets/form_field.h"
#include "setting/sheets/place_sheet.h"
#include "setting/sheets/pool_sheet.h"
#include "setting/sheets/schedule_sheet.h"
#include "setting/sheets/segment_sheet.h"
#include "setting/sheets/setting_sheets.h"
#include "setting/sheets/time_picker_dialog.h"
#include "setting/sheets/trigger_sheet.h"
#include "setting/toggle_switch.h"
#include "setting/warning_setting_page.h"
#include "shell/desktop_pages.h"
#include "shell/main_page.h"
#include "shell/main_window.h"
#include "shell/pc_navigator_page.h"
#include "shell/qt_ui_port.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

namespace {

// The texts of a table's cells in one row, in column order (labels only).
QStringList rowTexts(SettingTableRow *row) {
    // Only the row's direct QLabel children are read, so labels nested inside other widgets of the
    // row are skipped. Callers index the result by column, which relies on the order the row
    // created its labels in.
    QStringList texts;
    for (QLabel *label : row->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        // An ElidedLabel is read through fullText() rather than text(), so the compared value does
        // not depend on how wide the column is.
        if (auto *elided = qobject_cast<ElidedLabel *>(label))
            texts << elided->fullText();
        else
            texts << label->text();
    }
    return texts;
}

// Reads one column down the whole table. QStringList::value gives an empty string for a row with
// fewer labels, so a short row yields an empty entry instead of stopping the loop.
QStringList columnOf(SettingTable *table, int column) {
    QStringList texts;
    for (int i = 0; i < table->rowCount(); ++i)
        texts << rowTexts(table->row(i)).value(column);
    return texts;
}

// Selects the entry whose item data equals data, then emits activated by hand. setCurrentIndex
// alone does not emit activated, which Qt sends only for user interaction, so emitting it lets the
// code under test see an operator's pick.
void choose(QComboBox *box, const QVariant &data) {
    const int index = box->findData(data);
    // A box without that data fails the current test, and the failure message names the data that
    // was sought.
    QVERIFY2(index >= 0, qPrintable(data.toString()));
    box->setCurrentIndex(index);
    emit box->activated(index); // as a pick by the operator
}

} // namespace

// The settings screen driven as the operator uses it, on the real controller and services; the person is a
// FakeUiPort, so confirmations are answered at once and a sheet "closes" when the controller says so.
class TestSettingPages : public QObject {
    Q_OBJECT

    FakeUiPort ui;
    // Built once in initTestCase and shared by every test, so whatever a test stores through it
    // stays for the tests after it.
    std::unique_ptr<PcSettingController> controller;
    // Declared after controller, so this member is destroyed first, before the controller it was
    // built on.
    std::unique_ptr<PcSettingPage> page;

    // The registered PlaceService, reached directly so a test can check what the controller
    // actually stored, not only what the page shows.
    PlaceService &places() { return *PlaceService::to(); }
    // Returns null when the page at index is not a Page.
    template <typename Page> Page *pageAt(int index) { return qobject_cast<Page *>(page->page(index)); }
    // Clicks the centre of the item's rectangle inside the viewport, so the list goes through its
    // own mouse handling. The first test relies on a real tap (not setCurrentRow) resetting the
    // farm choice.
    void tapCategory(int index) {
        QListWidget *list = page->categoryList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
    }
    // The fake port logs a close as "close:" plus the sheet id. Because init clears the log, this
    // sees only closes from the current test.
    bool closed(const QLatin1String &sheet) const { return ui.calls.contains(QStringLiteral("close:") + sheet); }

private slots:
    // Services must start before the controller is built from HomeServices bound to the fake port,
    // with the other three entries null. onInit runs before the page is constructed over the
    // controller.
    void initTestCase() {
        QVERIFY(rigwell::test::startServices());
        // The stored theme is applied before any widget is built, so the page is styled as it
        // would be at start-up.
        ThemeManager::instance().applyStoredMode();
        controller = std::make_unique<PcSettingController>(
            PcSettingController::Services{HomeServices::registered(&ui), nullptr, nullptr, nullptr});
        controller->onInit();
        page = std::make_unique<PcSettingPage>(*controller);
        // Shown at 1200×800 so that layout settles and geometry is real; visualItemRect, widths
        // and clicks all depend on it.
        page->resize(1200, 800);
        page->show();
    }
    // Each test starts with an empty call log, so closed() and the alert checks only see that
    // test's calls.
    void init() { ui.calls.clear(); }

    // Seven categories, with the pool settings at index 3 (the same page later tests reach as page
    // 3). A second farm named North is added so the dropdown has something other than the current
    // farm to pick.
    void frameShowsTheTappedCategoryAndResetsTheFarmChoice() {
        QCOMPARE(page->categoryList()->count(), 7);
        QCOMPARE(page->categoryList()->item(3)->text(), tr_(QStringLiteral("矿池设置")));
        // An empty description is accepted. The new farm is the last entry of placeList, and its
        // id is kept for the checks below.
        QVERIFY(controller->farms().addPlace(QStringLiteral("North"), QString()));
        const QString north = controller->farms().placeList().last().id;

        tapCategory(2);
        QCOMPARE(page->currentPage(), page->page(2));
        QCOMPARE(page->categoryList()->currentRow(), 2);
        QComboBox *farms = pageAt<ScanIpSettingPage>(2)->header()->farmDropdown();
        // The header dropdown has the fixed width from SettingWidgets rather than one sized to its
        // texts.
        QCOMPARE(farms->width(), SettingWidgets::farmDropdownWidth);
        QCOMPARE(farms->currentData().toString(), controller->farms().currentPlaceId());
        // The pick goes to the controller as tempPlaceId, without changing the current farm.
        choose(farms, north);
        QCOMPARE(controller->tempPlaceId(), north);
        // The alert page shows the same choice: moving between these pages keeps it ...
        QCOMPARE(pageAt<WarningSettingPage>(4)->header()->farmDropdown()->currentData().toString(), north);

        // ... and a tap in the left list resets it to the current farm.
        tapCategory(5);
        QCOMPARE(page->currentPage(), page->page(5));
        // A category tap clears the temporary choice to empty, and the schedule header then falls
        // back to the current farm.
        QVERIFY(controller->tempPlaceId().isEmpty());
        QCOMPARE(pageAt<ScheduleSettingPage>(5)->header()->farmDropdown()->currentData().toString(),
                 controller->farms().currentPlaceId());
    }

    // Saving with an empty name shows the message under the name field and stores nothing. After
    // typing, the new row comes last and shows the name and description exactly as typed.
    void farmSheetAddsARowAndTheCurrentFarmIsChecked() {
        PlaceSettingPage *farms = pageAt<PlaceSettingPage>(1);
        const int before = farms->table()->rowCount();
        PlaceSheet sheet(*controller);
        sheet.saveButton()->click();
        QCOMPARE(sheet.nameField()->message()->text(), tr_(QStringLiteral("该字段为必填项")));
        QVERIFY(!sheet.nameField()->message()->isHidden());
        QCOMPARE(farms->table()->rowCount(), before); // nothing stored

        // The name is given markup on purpose, to show below that it is displayed literally.
        // Typing hides the error message at once, before any further save.
        QTest::keyClicks(sheet.nameField()->lineEdit(), QStringLiteral("<b>South</b>"));
        QVERIFY(sheet.nameField()->message()->isHidden());
        QTest::keyClicks(sheet.descriptionField()->textEdit(), QStringLiteral("hall 2, rows 1-40"));
        sheet.saveButton()->click();
        QVERIFY(closed(SheetId::placeSettings));
        QCOMPARE(farms->table()->rowCount(), before + 1);
        // New farms are appended, so the row at the old count is the one just added.
        const QStringList last = rowTexts(farms->table()->row(before));
        QCOMPARE(last.value(0), QStringLiteral("<b>South</b>"));
        QCOMPARE(last.value(1), QStringLiteral("hall 2, rows 1-40"));
        // findChildren searches recursively here, so every label in the row is checked, including
        // nested ones.
        for (QLabel *label : farms->table()->row(before)->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText); // the farm name is shown as typed, not as markup

        // Exactly the current farm's check mark is filled; a tap on another row makes that farm current.
        const QList<Place> placeList = controller->farms().placeList();
        // The table rows are in placeList order, so row i is checked against farm i. Only the
        // current farm's RoundCheck may be checked.
        for (int i = 0; i < placeList.size(); ++i)
            QCOMPARE(farms->table()->row(i)->findChild<RoundCheck *>()->isChecked(),
                     placeList[i].id == controller->farms().currentPlaceId());
        const QString current = controller->farms().currentPlaceId();
        // A click at (5, 5) lands inside the new row, away from its other controls.
        QTest::mouseClick(farms->table()->row(before), Qt::LeftButton, {}, QPoint(5, 5));
        // placeList was read after South was added, so last() is South.
        QCOMPARE(controller->farms().currentPlaceId(), placeList.last().id);
        QVERIFY(farms->table()->row(before)->findChild<RoundCheck *>()->isChecked());
        // The original current farm is restored because the controller is shared, and later tests
        // read currentPlaceId.
        controller->farms().changeCurrentPlace(current);
    }

    // The sheet names the target farm and checks the segment while it is typed. An invalid value
    // blocks saving, the message shows under the field rather than as an alert, and a valid range
    // is stored enabled.
    void segmentSheetChecksAsTypedAndAddsARow() {
        ScanIpSettingPage *segments = pageAt<ScanIpSettingPage>(2);
        const int before = segments->table()->rowCount();
        SegmentSheet sheet(*controller);
        QVERIFY(sheet.farmLine()->text().contains(controller->targetPlace()->placeName));
        // "127.0.0" has only three parts, so the field rejects it while it is being typed.
        QTest::keyClicks(sheet.segmentField()->lineEdit(), QStringLiteral("127.0.0"));
        QCOMPARE(sheet.segmentField()->message()->text(), tr_(QStringLiteral("网段不合法请检查格式")));
        QVERIFY(!sheet.segmentField()->message()->isHidden());
        sheet.saveButton()->click();
        QCOMPARE(segments->table()->rowCount(), before);
        QVERIFY(!closed(SheetId::scanIpSettings));
        // filter keeps entries containing "alert:"; an empty result means the port was never asked
        // to show an alert.
        QVERIFY(ui.calls.filter(QStringLiteral("alert:")).isEmpty()); // told under the field, not in a dialog

        QTest::keyClicks(sheet.segmentField()->lineEdit(), QStringLiteral(".1-3"));
        QVERIFY(sheet.segmentField()->message()->isHidden());
        QTest::keyClicks(sheet.descriptionField()->lineEdit(), QStringLiteral("rack A"));
        sheet.saveButton()->click();
        QVERIFY(closed(SheetId::scanIpSettings));
        QCOMPARE(segments->table()->rowCount(), before + 1);
        SettingTableRow *row = segments->table()->row(before);
        // mid(0, 2) takes the first two columns, segment and description, and ignores the rest of
        // the row.
        QCOMPARE(rowTexts(row).mid(0, 2), (QStringList{QStringLiteral("127.0.0.1-3"), QStringLiteral("rack A")}));
        // The segment text can be selected with the mouse, so it can be copied from the table.
        QVERIFY(row->findChild<QLabel *>(QStringLiteral("segmentText"))->textInteractionFlags() &
                Qt::TextSelectableByMouse);
        // A newly added segment starts switched on.
        QVERIFY(row->findChild<ToggleSwitch *>()->isChecked());

        // The switch turns the segment off through the controller.
        row->findChild<ToggleSwitch *>()->click();
        // enable is an optional bool; the comparison requires it to be set and false, not merely
        // unset.
        QCOMPARE(places().segmentList().last().enable, std::optional<bool>(false));
        // The row is read again from the table because the table may have rebuilt it after the
        // change.
        QVERIFY(!segments->table()->row(before)->findChild<ToggleSwitch *>()->isChecked());
    }

    // All six fields are required. The password field hides its text until toggled, and the card
    // shows the password only in its masked form. Editing keeps the name fixed and replaces the
    // card rather than adding one. Copy adds a card.
    void poolSheetAddsACardWithAMaskedPasswordAndEditsIt() {
        PoolSettingPage *pools = pageAt<PoolSettingPage>(3);
        const int before = pools->cards().size();
        PoolSheet sheet(*controller);
        sheet.saveButton()->click();
        // Each of the six fields reports the same required-field key after an empty save.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(sheet.field(i)->errorKey(), QStringLiteral("该字段为必填项"));
        QCOMPARE(pools->cards().size(), before);

        // Field 5 is the password field, the only one whose echo mode is checked.
        FormField *password = sheet.field(5);
        QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Password);
        // Each trigger of the visibility action flips the echo mode, so two triggers bring back
        // Password.
        password->visibilityToggle()->trigger();
        QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Normal);
        password->visibilityToggle()->trigger();
        QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Password);

        // Typed into fields 0 to 5 in order. Field 0 becomes the card's name, field 1 its worker,
        // and field 5 the password.
        const QStringList typed{"main", "rig", "stratum+tcp://127.0.0.1:3333", "p2", "p3", "hunter2"};
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(sheet.field(i)->lineEdit(), typed[i]);
        sheet.saveButton()->click();
        QVERIFY(closed(SheetId::poolSettings));
        QCOMPARE(pools->cards().size(), before + 1);
        PoolProfileCard *card = pools->cards().last();
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("name"))->text(), QStringLiteral("main"));
        const auto *shownPassword = card->findChild<ElidedLabel *>(QStringLiteral("password"));
        // The card shows the password only as SecretBox::mask of the typed text, after a fixed
        // "Password: " prefix.
        QCOMPARE(shownPassword->fullText(), QStringLiteral("Password: ") + SecretBox::mask(QStringLiteral("hunter2")));
        QVERIFY(!shownPassword->fullText().contains(QStringLiteral("hunter2")));

        // Edit: the sheet opens filled, its name cannot be changed, and its button says 更改.
        card->editButton()->click();
        // Built after the edit click, this sheet opens filled with that card's values instead of
        // empty ones.
        PoolSheet editing(*controller);
        QVERIFY(editing.field(0)->lineEdit()->isReadOnly());
        QCOMPARE(editing.field(2)->text(), typed[2]);
        QCOMPARE(editing.saveButton()->text(), QStringLiteral("更改"));
        // selectAll makes the typed text replace "rig" instead of being appended to it.
        editing.field(1)->lineEdit()->selectAll();
        QTest::keyClicks(editing.field(1)->lineEdit(), QStringLiteral("rig2"));
        editing.saveButton()->click();
        // The card count does not change, so the edit replaced the existing card rather than
        // adding a second one.
        QCOMPARE(pools->cards().size(), before + 1);
        QCOMPARE(pools->cards().last()->findChild<ElidedLabel *>(QStringLiteral("worker"))->fullText(),
                 QStringLiteral("Worker: rig2"));

        // Copy adds a second card at once.
        pools->cards().last()->copyButton()->click();
        // Copy needs no sheet: the count rises at once.
        QCOMPARE(pools->cards().size(), before + 2);
    }

    // The attribute decides which value field shows: the pool box by default, and the temperature
    // field for attribute "2". A non-number in that field blocks saving. A saved trigger's row
    // shows the attribute name and the controller's description of the stored trigger.
    void triggerSheetSwitchesItsValueFieldAndAddsARow() {
        WarningSettingPage *warnings = pageAt<WarningSettingPage>(4);
        const int before = warnings->table()->rowCount();
        TriggerSheet sheet(*controller);
        QVERIFY(!sheet.poolBox()->isHidden());
        QVERIFY(sheet.temperatureField()->isHidden());

        // Attribute "2" hides the pool box and shows the temperature field in its place.
        choose(sheet.attributeBox(), QStringLiteral("2"));
        QVERIFY(sheet.poolBox()->isHidden());
        QVERIFY(!sheet.temperatureField()->isHidden());
        QTest::keyClicks(sheet.temperatureField()->lineEdit(), QStringLiteral("hot"));
        QCOMPARE(sheet.temperatureField()->message()->text(), tr_(QStringLiteral("请输入数字")));
        sheet.saveButton()->click();
        QCOMPARE(warnings->table()->rowCount(), before);

        // The field is cleared first, because keyClicks would otherwise append "40" to "hot".
        sheet.temperatureField()->lineEdit()->clear();
        QTest::keyClicks(sheet.temperatureField()->lineEdit(), QStringLiteral("40"));
        choose(sheet.conditionBox(), QStringLiteral("1"));
        sheet.saveButton()->click();
        QVERIFY(closed(SheetId::triggerSheet));
        QCOMPARE(warnings->table()->rowCount(), before + 1);
        // The last visible trigger is the one just saved, and its description is compared as the
        // controller itself formats it.
        const TriggerModel stored = controller->triggers().visibleTriggers().last();
        QCOMPARE(rowTexts(warnings->table()->row(before)).value(1), controller->triggers().triggerDescription(stored));
        QCOMPARE(rowTexts(warnings->table()->row(before)).value(0), tr_(QStringLiteral("环境温度")));
    }

    // Every attribute and condition reads in full in its drop-down, in both languages.
    void triggerSheetEntriesReadInFull_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("zh") << "zh";
    }
    // The sheet is built after the language change so its texts are in that language, then shown
    // and exposed so widths and style metrics are real. Each item's text must fit the combo's text
    // area, measured as the style computes it. English is set again at the end because the shared
    // controller keeps the language for later tests.
    void triggerSheetEntriesReadInFull() {
        QFETCH(QString, language);
        controller->general().changeLanguage(language);
        TriggerSheet sheet(*controller);
        sheet.resize(480, 360);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        for (QComboBox *box : {sheet.attributeBox(), sheet.conditionBox()}) {
            QVERIFY(box->width() >= SettingWidgets::dropdownWidth);
            // initFrom copies the box's rect, font and state into the option, so the style
            // measures this very box.
            QStyleOptionComboBox option;
            option.initFrom(box);
            // Measured as a non-editable box, so the text area is the one the style uses for a
            // plain drop-down.
            option.editable = false;
            // SC_ComboBoxEditField is the part that holds the text, without the frame and arrow,
            // so it is narrower than the box itself.
            const QRect field =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            for (int i = 0; i < box->count(); ++i)
                QVERIFY2(box->fontMetrics().horizontalAdvance(box->itemText(i)) <= field.width(),
                         qPrintable(box->itemText(i)));
        }
        controller->general().changeLanguage(QStringLiteral("en"));
    }

    // The time comes from the picker, the count from a typed field, and the days from seven chips.
    // A cancelled pick leaves the time unchanged. Saving with no weekday gives an alert and stores
    // nothing; with days chosen, the stored schedule matches the draft.
    void scheduleSheetBuildsItsDraftFromChipsPickerAndCount() {
        ScheduleSettingPage *schedules = pageAt<ScheduleSettingPage>(5);
        const int before = schedules->table()->rowCount();
        ScheduleSheet sheet(*controller);
        sheet.show();
        QCOMPARE(sheet.weekdayChips().size(), 7);
        QCOMPARE(sheet.timeText()->text(), QStringLiteral("00:00"));

        sheet.timeButton()->click();
        TimePickerDialog *picker = sheet.timePicker();
        QVERIFY(picker);
        picker->hourBox()->setValue(8);
        picker->minuteBox()->setValue(30);
        picker->cancelButton()->click();
        // The cancelled 08:30 does not reach the sheet, which still shows its initial time.
        QCOMPARE(sheet.timeText()->text(), QStringLiteral("00:00")); // cancelled
        // QTRY is used because the picker only disappears after the event loop runs.
        QTRY_VERIFY(!sheet.timePicker());
        sheet.timeButton()->click();
        picker = sheet.timePicker();
        QVERIFY(picker);
        // The reopened picker starts from the sheet's 00:00, not from the 8 that was cancelled,
        // and shows the hour with two digits.
        QCOMPARE(picker->hourBox()->text(), QStringLiteral("00"));
        picker->hourBox()->setValue(8);
        picker->minuteBox()->setValue(30);
        picker->okButton()->click();
        QCOMPARE(sheet.timeText()->text(), QStringLiteral("08:30"));

        // "0.5" is below the allowed minimum, so the field shows its message while the text is
        // typed.
        QTest::keyClicks(sheet.countField()->lineEdit(), QStringLiteral("0.5"));
        QCOMPARE(sheet.countField()->message()->text(), tr_(QStringLiteral("请大于1")));
        // No weekday chosen yet: the controller asks for one and stores nothing.
        sheet.countField()->lineEdit()->clear();
        // "2.9" passes the field's check, and the message hides.
        QTest::keyClicks(sheet.countField()->lineEdit(), QStringLiteral("2.9"));
        QVERIFY(sheet.countField()->message()->isHidden());
        sheet.saveButton()->click();
        // The fake port logs an alert as "alert:" followed by the title and the text, separated by
        // "|".
        QVERIFY(ui.calls.contains(QStringLiteral("alert:提示|请选择星期")));
        QCOMPARE(schedules->table()->rowCount(), before);

        // Clicking all seven chips selects every day.
        for (QPushButton *chip : sheet.weekdayChips())
            chip->click();
        sheet.saveButton()->click();
        QVERIFY(closed(SheetId::scheduleSheet));
        QCOMPARE(schedules->table()->rowCount(), before + 1);
        const ScheduleModel stored = controller->schedules().visibleSchedules().last();
        QCOMPARE(stored.time, std::optional<QString>(QStringLiteral("08:30")));
        // A typed 2.9 is stored as the whole number 2; the fractional part is dropped.
        QCOMPARE(stored.count, std::optional<int>(2));
        const QStringList shown = rowTexts(schedules->table()->row(before));
        QCOMPARE(shown.value(1), QStringLiteral("08:30"));
        QCOMPARE(shown.value(2), QStringLiteral("2"));
        // With all seven days chosen, the weekday column shows a single label instead of a list of
        // days.
        QCOMPARE(shown.value(3), tr_(QStringLiteral("每天")));

        // Monday and Friday are listed by name.
        ScheduleSheet second(*controller);
        // Chip 4 is clicked before chip 0, yet the column below starts with chip 0's day, so days
        // are listed in week order and not in click order.
        second.weekdayChips()[4]->click();
        second.weekdayChips()[0]->click();
        // A count of 1 is accepted, as the added row checked below shows. The time is left at the
        // sheet's default.
        QTest::keyClicks(second.countField()->lineEdit(), QStringLiteral("1"));
        second.saveButton()->click();
        QCOMPARE(columnOf(schedules->table(), 3).last(),
                 tr_(QStringLiteral("周一")) + QStringLiteral(", ") + tr_(QStringLiteral("周五")));
    }

    // The credential sheet hides the password while typing, and the stored entry is listed with
    // its machine type's name, the user name and the masked password.
    void credentialsAreListedWithTheirPasswordMasked() {
        CredentialSheet sheet(*controller);
        QCOMPARE(sheet.passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
        choose(sheet.machineTypeBox(), QStringLiteral("2"));
        QTest::keyClicks(sheet.usernameField()->lineEdit(), QStringLiteral("root"));
        QTest::keyClicks(sheet.passwordField()->lineEdit(), QStringLiteral("s3cret"));
        sheet.saveButton()->click();
        QVERIFY(closed(SheetId::loginCredentialsSettings));
        // Page 6 is reached without a typed accessor, so its table is found by type beneath it.
        SettingTable *table = page->page(6)->findChild<SettingTable *>();
        // No earlier test stores a credential, so this one is the only row.
        QCOMPARE(table->rowCount(), 1);
        const QStringList shown = rowTexts(table->row(0));
        QCOMPARE(shown.value(0), tr_(QStringLiteral("蚂蚁矿机")));
        QCOMPARE(shown.value(1), QStringLiteral("root"));
        QCOMPARE(shown.value(2), SecretBox::mask(QStringLiteral("s3cret")));
    }

    // A delete icon asks first; only "确定" removes the row.
    void deleteIconsRemoveRowsOnlyAfterConfirmation() {
        SettingTable *segments = pageAt<ScanIpSettingPage>(2)->table();
        // The segment is added through the controller so there is a known last row to delete,
        // independent of what earlier tests left.
        QVERIFY(controller->farms().doAddSegment(QStringLiteral("127.0.9.1-2"), QString()));
        const int before = segments->rowCount();
        ui.confirmAnswer = false;
        // New segments are appended, so the last row is the one just added.
        segments->row(before - 1)->findChild<QToolButton *>(QStringLiteral("deleteButton"))->click();
        QCOMPARE(segments->rowCount(), before);
        ui.confirmAnswer = true;
        segments->row(before - 1)->findChild<QToolButton *>(QStringLiteral("deleteButton"))->click();
        QCOMPARE(segments->rowCount(), before - 1);
        // The fake port records each confirmation as a title and text pair; second is the text.
        QCOMPARE(ui.confirmations.last().second, QStringLiteral("确认删除网段吗"));

        PoolSettingPage *pools = pageAt<PoolSettingPage>(3);
        const int cards = pools->cards().size();
        // At least one card must exist; the pool test added two.
        QVERIFY(cards > 0);
        // confirmAnswer is still true from above, so this delete is confirmed.
        pools->cards().last()->deleteButton()->click();
        QCOMPARE(pools->cards().size(), cards - 1);
        QCOMPARE(ui.confirmations.last().second, QStringLiteral("确认删除矿池吗"));
    }

    // The general page mirrors the controller's values and follows changes made on the controller
    // directly, with no clicks on the page.
    void generalPageFollowsTheController() {
        GeneralSettingPage *general = pageAt<GeneralSettingPage>(0);
        QCOMPARE(general->autoScanBox()->width(), SettingWidgets::dropdownWidth);
        QCOMPARE(general->autoScanBox()->currentData().toInt(), controller->general().autoScanSelectedValue());
        QCOMPARE(general->themeBox()->currentText(), controller->general().themeMode());
        QCOMPARE(general->tempUnitBox()->currentData().toInt(), controller->general().tempUnit());
        QVERIFY(general->stopLogButton()->isHidden()); // no monitoring job runs
        // The interval cannot be changed while the loop is on.
        controller->general().switchAutoScanLoop(true);
        QVERIFY(general->scanLoopSwitch()->isChecked());
        QVERIFY(!general->autoScanBox()->isEnabled());
        QCOMPARE(general->scanLoopSwitch()->toolTip(), tr_(QStringLiteral("启用")));
        controller->general().switchAutoScanLoop(false);
        QVERIFY(general->autoScanBox()->isEnabled());
    }

    // The same widgets are retranslated in place: zh shows 基础设置 and 新增, en shows General and Add
    // New. The test ends on English for the tests that follow.
    void textsFollowTheLanguage() {
        controller->general().changeLanguage(QStringLiteral("zh"));
        QCOMPARE(page->categoryList()->item(0)->text(), QStringLiteral("基础设置"));
        QCOMPARE(pageAt<PlaceSettingPage>(1)->header()->addButton()->text(), QStringLiteral("新增"));
        controller->general().changeLanguage(QStringLiteral("en"));
        QCOMPARE(page->categoryList()->item(0)->text(), QStringLiteral("General"));
        QCOMPARE(pageAt<PlaceSettingPage>(1)->header()->addButton()->text(), QStringLiteral("Add New"));
    }

    // Each id opens its own sheet through the window's port.
    void sheetsOpenByTheirIds_data() {
        // Each row pairs a sheet id with the objectName its content page carries, which is how the
        // test tells the opened sheets apart.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pageName");
        QTest::newRow("farm") << QString(SheetId::placeSettings) << "placeSheetPage";
        QTest::newRow("segment") << QString(SheetId::scanIpSettings) << "segmentSheetPage";
        QTest::newRow("credential") << QString(SheetId::loginCredentialsSettings) << "credentialSheetPage";
        QTest::newRow("pool") << QString(SheetId::poolSettings) << "poolSheetPage";
        QTest::newRow("trigger") << QString(SheetId::triggerSheet) << "triggerSheetPage";
        QTest::newRow("schedule") << QString(SheetId::scheduleSheet) << "scheduleSheetPage";
    }
    // A fresh MainWindow for each row. registerAll binds each id to its sheet over the shared
    // controller, openSheet builds it, and the content's objectName identifies it. QTRY is used
    // because isSheetOpen only turns false after the event loop runs.
    void sheetsOpenByTheirIds() {
        QFETCH(QString, id);
        QFETCH(QString, pageName);
        MainWindow window;
        window.show();
        SettingSheets::registerAll(window.uiPort(), *controller);
        window.uiPort().openSheet(id);
        SheetFrame *frame = window.uiPort().openedSheet(id);
        QVERIFY(frame);
        QCOMPARE(frame->content()->objectName(), pageName);
        window.uiPort().closeSheet(id);
        QTRY_VERIFY(!window.uiPort().isSheetOpen(id));
    }

    // The close button resets what the controller holds for the trigger and credential sheets: the next trigger
    // sheet opens as a fresh one, not on Pool with a temperature comparison.
    void closeButtonResetsTheSheetsChoices() {
        MainWindow window;
        window.show();
        SettingSheets::registerAll(window.uiPort(), *controller);
        controller->triggers().setSelectedAttribute(QStringLiteral("2"));
        controller->triggers().setSelectedCondition(QStringLiteral("1"));
        controller->credentials().setCredentialMachineType(QStringLiteral("2"));
        // Both sheets are opened and rejected in turn; each must be fully closed before the next
        // one opens.
        for (const QLatin1String &id : {SheetId::triggerSheet, SheetId::loginCredentialsSettings}) {
            window.uiPort().openSheet(id);
            SheetFrame *frame = window.uiPort().openedSheet(id);
            QVERIFY(frame);
            frame->reject(); // what the close button and Escape do
            QTRY_VERIFY(!window.uiPort().isSheetOpen(id));
        }
        QCOMPARE(controller->triggers().selectedAttribute(), QStringLiteral("1"));
        QCOMPARE(controller->triggers().selectedCondition(), QStringLiteral("4"));
        QCOMPARE(controller->credentials().credentialMachineType(), QStringLiteral("1"));
    }

    // The machine table's "add a pool first" leads to the settings destination on its Mining Pools page.
    void poolRequestFromTheTableOpensTheMiningPoolsPage() {
        MainWindow window;
        installDesktopPages(window);
        window.show();
        QTRY_VERIFY(window.mainPage()->desktopPage());
        auto *home = ServiceRegistry::find<PcHomeController>();
        QVERIFY(home);
        // Emitting the signal directly stands in for the table's "add a pool first" action.
        emit home->poolSettingsRequested();
        PcNavigatorPage *desktop = window.mainPage()->desktopPage();
        QCOMPARE(desktop->controller().selectedDestination(), PcNavigatorController::settingsDestination);
        auto *settings = qobject_cast<PcSettingPage *>(desktop->currentPage());
        QVERIFY(settings);
        QCOMPARE(settings->currentPage(), settings->page(3));
    }
};

RIGWELL_GUI_TEST_MAIN(TestSettingPages)
#include "test_setting_pages.moc"
