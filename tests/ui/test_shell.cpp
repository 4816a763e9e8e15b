/*
 * Exercises the application shell: close-to-minimize on MainWindow, MainPage's switch between
 * compact and desktop layouts at a width of 600, how SheetFrame presents and closes, the queued
 * steps of the Loading overlay, theme persistence, the navigation rail, and how QtUiPort asks,
 * opens links and reports a browser that fails. Each test builds its own window, page and port, so
 * tests do not share state. Several checks grab images and compare pixels. Some read
 * log_file1.txt, the log the app writes to. The browser test puts a launcher script of its own on
 * PATH for its duration.
 */
#include "fake_ui_port.h"
#include "test_env.h"

#include "app/service_registry.h"
#include "controller/pc_navigator_controller.h"
#include "miner/web_client.h"
#include "port/ui_port.h"
#include "shell/main_page.h"
#include "shell/main_window.h"
#include "shell/navigation_rail.h"
#include "shell/pc_navigator_page.h"
#include "shell/qt_ui_port.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"
#include "widgets/loading.h"
#include "widgets/sheet_frame.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Reads log_file1.txt from the working directory. A missing or unreadable file gives an empty
// string, so every contains() check on it is false.
QString readLog() {
    QFile file(QStringLiteral("log_file1.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Slots are declared here and defined below. Each _data slot supplies the rows that its namesake
// runs once per row.
class ShellTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ThemeManager::instance().applyStoredMode(); }

    void windowCloseMinimizesThenEnds_data();
    void windowCloseMinimizesThenEnds();
    void mainPageLayoutByWidth_data();
    void mainPageLayoutByWidth();
    void layoutsSurviveCrossingTheThreshold();
    void sheetPresentationByWindowWidth_data();
    void sheetPresentationByWindowWidth();
    void sheetCloseButtonRunsTheSheetsAction();
    void loadingBlocksInputUntilDismissed();
    void loadingStepsRunInCallOrder();
    void themeModeIsStoredAndRestored_data();
    void themeModeIsStoredAndRestored();
    void railSwitchesPagesAndKeepsThem();
    void externalLinksOpenOnlyAfterConfirmation_data();
    void externalLinksOpenOnlyAfterConfirmation();
    void confirmDialogAnswersOnce_data();
    void confirmDialogAnswersOnce();
    void confirmationStandsApartFromWhatItOpensOver_data();
    void confirmationStandsApartFromWhatItOpensOver();
    void browserThatEndsAtOnceIsTold_data();
    void browserThatEndsAtOnceIsTold();
    void everyActionButtonHasAnIcon();
    void blockingWebCallIsRefusedOnTheWindowThread();
};

// Each row is a sequence of window events, then the expected minimized flag of the window listener
// and whether the app was asked to end. For example, close then close: the first close only
// minimizes, and the second, on a minimized window, ends.
void ShellTest::windowCloseMinimizesThenEnds_data() {
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("ended");

    QTest::newRow("close on a shown window minimizes") << QStringList{"close"} << true << false;
    QTest::newRow("close while minimized ends") << QStringList{"close", "close"} << true << true;
    QTest::newRow("minimize then close ends") << QStringList{"minimize", "close"} << true << true;
    // Restoring clears the flag, so the next close minimizes again instead of ending.
    QTest::newRow("restore clears the flag") << QStringList{"close", "restore", "close"} << true << false;
    QTest::newRow("maximize leaves the flag alone") << QStringList{"maximize", "close"} << true << false;
    QTest::newRow("maximizing a minimized window restores it")
        << QStringList{"close", "maximize", "close"} << true << false;
    QTest::newRow("full screen then restore then close")
        << QStringList{"fullscreen", "restore", "close"} << true << false;
}

// Checks the window's title and default size at construction, then applies each event in turn. The
// window stays visible exactly when it did not end, and in that case it is minimized.
void ShellTest::windowCloseMinimizesThenEnds() {
    QFETCH(QStringList, events);
    QFETCH(bool, minimized);
    QFETCH(bool, ended);

    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Rigwell"));
    QCOMPARE(window.size(), QSize(1400, 900));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Counts endRequested; at most one emission is expected in any row.
    QSignalSpy endSpy(&window, &MainWindow::endRequested);

    for (const QString &event : events) {
        if (event == QLatin1String("close"))
            window.close();
        else if (event == QLatin1String("minimize"))
            window.showMinimized();
        else if (event == QLatin1String("restore"))
            window.showNormal();
        else if (event == QLatin1String("maximize"))
            window.showMaximized();
        else if (event == QLatin1String("fullscreen"))
            window.showFullScreen();
        // State changes arrive as events, so they are processed before the next step; otherwise
        // the listener's flag would lag behind.
        QCoreApplication::processEvents();
    }

    QCOMPARE(window.windowListener().minimized(), minimized);
    QCOMPARE(endSpy.count(), ended ? 1 : 0);
    QCOMPARE(window.isVisible(), !ended);
    if (!ended)
        QVERIFY(window.isMinimized());
}

// The layout switches at exactly 600: 599 is compact and 600 is already desktop.
void ShellTest::mainPageLayoutByWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("desktop");

    QTest::newRow("599 is compact") << 599 << false;
    QTest::newRow("600 is desktop") << 600 << true;
    QTest::newRow("601 is desktop") << 601 << true;
    QTest::newRow("narrow") << 320 << false;
}

// Whichever layout applies, its page must be visible and fill the whole MainPage.
void ShellTest::mainPageLayoutByWidth() {
    QFETCH(int, width);
    QFETCH(bool, desktop);

    FakeUiPort ui;
    MainPage page(ui);
    page.resize(width, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QCOMPARE(page.currentLayout(), desktop ? MainPage::Layout::Desktop : MainPage::Layout::Compact);
    // Something is on screen at every width, never an empty content area.
    QWidget *shown = desktop ? static_cast<QWidget *>(page.desktopPage()) : page.compactPage();
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->size(), page.size());
}

// Going from desktop to compact and back keeps the same desktop page, its selected destination,
// and a single home page build. So the layout switch hides pages rather than rebuilding them.
void ShellTest::layoutsSurviveCrossingTheThreshold() {
    FakeUiPort ui;
    MainPage page(ui);
    int homeBuilds = 0;
    // Counts how often the page asks for a home page; a rebuild on the way back would raise it to
    // 2.
    page.setHomePageFactory([&homeBuilds] {
        ++homeBuilds;
        return new QLabel(QStringLiteral("machine table"));
    });
    page.resize(1000, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    PcNavigatorPage *desktop = page.desktopPage();
    QVERIFY(desktop);
    // The navigator controller that the registry finds is the one owned by the desktop page.
    QVERIFY(ServiceRegistry::find<PcNavigatorController>() == &desktop->controller());
    desktop->controller().handleScreenChanged(PcNavigatorController::settingsDestination);

    page.resize(500, 600);
    QCOMPARE(page.currentLayout(), MainPage::Layout::Compact);
    QVERIFY(!desktop->isVisible());
    page.resize(900, 600);
    QCOMPARE(page.currentLayout(), MainPage::Layout::Desktop);
    QCOMPARE(page.desktopPage(), desktop);
    QCOMPARE(desktop->controller().selectedDestination(), PcNavigatorController::settingsDestination);
    QCOMPARE(homeBuilds, 1);
}

// The presentation switches at 768: 767 slides up from the bottom, 768 is centred as a dialog.
void ShellTest::sheetPresentationByWindowWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dialog");

    QTest::newRow("767 slides up from the bottom") << 767 << false;
    QTest::newRow("768 is a centred dialog") << 768 << true;
    QTest::newRow("wide window") << 1400 << true;
}

// The bounds give a size range of 400×300 to 700×500, which the checks at the end hold the sheet
// to in both presentations.
void ShellTest::sheetPresentationByWindowWidth() {
    QFETCH(int, width);
    QFETCH(bool, dialog);

    QWidget window;
    window.resize(width, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *content = new QLabel(QStringLiteral("pool list"));
    content->setMinimumSize(300, 200);
    SheetFrame sheet(&window, QStringLiteral("矿池设置"), content, SheetBounds{{400, 300}, {700, 500}});
    sheet.present();
    QVERIFY(sheet.isVisible());
    QCOMPARE(sheet.presentation(), dialog ? SheetFrame::Presentation::Dialog : SheetFrame::Presentation::BottomSheet);

    const QRect area = window.geometry();
    if (dialog) {
        // A tolerance of one pixel allows for integer rounding when centring an odd difference in
        // size.
        QVERIFY(qAbs(sheet.geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(sheet.geometry().center().y() - area.center().y()) <= 1);
    } else {
        // After the slide the sheet rests on the window's bottom edge, no wider than the window.
        QTRY_COMPARE_WITH_TIMEOUT(sheet.geometry().bottom(), area.bottom(), 2000);
        QVERIFY(sheet.width() <= area.width());
    }
    QVERIFY(sheet.width() >= 400 && sheet.width() <= 700);
    QVERIFY(sheet.height() >= 300 && sheet.height() <= 500);
    QVERIFY(sheet.content() == content);
}

// The first button inside a SheetFrame is taken to be its close button. Without a close action it
// hides the sheet; with one, the button and Escape only run the action, and closeSheet is what
// hides it.
void ShellTest::sheetCloseButtonRunsTheSheetsAction() {
    QWidget window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    SheetFrame plain(&window, QStringLiteral("详情"), new QLabel);
    plain.present();
    auto *closeButton = plain.findChild<QAbstractButton *>();
    QVERIFY(closeButton);
    closeButton->click();
    QVERIFY(!plain.isVisible());

    int actionRuns = 0;
    SheetFrame guarded(&window, QStringLiteral("更换IP"), new QLabel);
    guarded.setCloseAction([&actionRuns] { ++actionRuns; });
    guarded.present();
    guarded.findChild<QAbstractButton *>()->click();
    QTest::keyClick(&guarded, Qt::Key_Escape);
    // The sheet decides when it closes: the button and Escape only run its action.
    QCOMPARE(actionRuns, 2);
    QVERIFY(guarded.isVisible());
    guarded.closeSheet();
    QVERIFY(!guarded.isVisible());
}

// While loading, neither a mouse click nor Space on the focused button reaches the button.
// dismiss(300) keeps blocking until its callback has run, and afterwards a click gets through
// again.
void ShellTest::loadingBlocksInputUntilDismissed() {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("rescan"), &window);
    layout->addWidget(button);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(button, &QPushButton::clicked);

    Loading loading(&window);
    loading.show();
    QVERIFY(loading.isBlockingInput());
    QVERIFY(loading.isOverlayVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    button->setFocus();
    // Space on a focused push button would click it, so a count of zero shows that keyboard input
    // is blocked too.
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicks.count(), 0);

    bool dismissedCallback = false;
    loading.dismiss(300, [&dismissedCallback] { dismissedCallback = true; });
    // Just after dismiss(300), input is still blocked because the delay has not yet passed.
    QVERIFY(loading.isBlockingInput());
    QTRY_VERIFY_WITH_TIMEOUT(dismissedCallback, 2000);
    QVERIFY(!loading.isBlockingInput());
    QVERIFY(!loading.isOverlayVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
}

// Loading calls queue up and run in the order they were made.
void ShellTest::loadingStepsRunInCallOrder() {
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Loading loading(&window);

    // The detail-refresh pattern: busy, the success mark a little later, hidden a little after that.
    loading.show();
    // Queued behind show, the success mark appears only after its delay, and the dismiss waits
    // behind it, so the mark is still Busy right after both calls.
    loading.success(QStringLiteral("ok"), 200);
    loading.dismiss(200);
    QCOMPARE(loading.overlay()->mark(), LoadingOverlay::Mark::Busy);
    QTRY_COMPARE_WITH_TIMEOUT(loading.overlay()->mark(), LoadingOverlay::Mark::Success, 2000);
    QVERIFY(loading.isOverlayVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!loading.isOverlayVisible(), 2000);
    QVERIFY(!loading.isBlockingInput());

    // Input is blocked from the call on, even before a delayed overlay appears; a dismiss queued
    // behind it still wins at the end.
    loading.show(QString(), 200);
    QVERIFY(loading.isBlockingInput());
    QVERIFY(!loading.isOverlayVisible());
    loading.dismiss(0);
    QTRY_VERIFY_WITH_TIMEOUT(!loading.isBlockingInput(), 2000);
    QVERIFY(!loading.isOverlayVisible());

    // An error mark with no dismiss hides itself after its display time and lets input through again.
    loading.show();
    // With no dismiss, the error mark hides itself after markDisplayMs; the wait allows one second
    // beyond that.
    loading.error(QStringLiteral("请重试"));
    QCOMPARE(loading.overlay()->mark(), LoadingOverlay::Mark::Error);
    QTRY_VERIFY_WITH_TIMEOUT(!loading.isBlockingInput(), Loading::markDisplayMs + 1000);
}

void ShellTest::themeModeIsStoredAndRestored_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("stored");

    QTest::newRow("light") << int(ThemeMode::Light) << "light";
    QTest::newRow("dark") << int(ThemeMode::Dark) << "dark";
    QTest::newRow("system") << int(ThemeMode::System) << "system";
}

// setMode saves the mode's name under themeMode in a user-scope INI file, the same file start-up
// reads. To test the restore, the theme is first moved to a different mode and the stored value
// written back, then applyStoredMode must bring back the chosen mode.
void ShellTest::themeModeIsStoredAndRestored() {
    QFETCH(int, mode);
    QFETCH(QString, stored);
    const auto chosen = static_cast<ThemeMode>(mode);

    ThemeManager &theme = ThemeManager::instance();
    theme.setMode(chosen);

    // The file and key that start-up reads the saved mode from.
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Rigwell"), QStringLiteral("theme"));
    QCOMPARE(file.value(QStringLiteral("themeMode")).toString(), stored);

    // Switching away first means applyStoredMode has something to change; staying in the same mode
    // would pass even if it did nothing.
    theme.setMode(chosen == ThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark);
    // Written again because the setMode just above overwrote the stored value.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Rigwell"), QStringLiteral("theme"))
        .setValue(QStringLiteral("themeMode"), stored);
    theme.applyStoredMode();
    QCOMPARE(theme.mode(), chosen);

    // Lightness runs from 0 to 255. A dark window must be below 100 and a light one above 200.
    // System has no check, since its colours come from the platform.
    const QColor window = QApplication::palette().color(QPalette::Window);
    if (chosen == ThemeMode::Dark)
        QVERIFY(window.lightness() < 100);
    if (chosen == ThemeMode::Light)
        QVERIFY(window.lightness() > 200);
}

// The home page shows first, without the divider. Destination 1 replaces it, shows the divider and
// emits regionChanged once with "pc_navigator". Destination 0 brings the same home page back.
void ShellTest::railSwitchesPagesAndKeepsThem() {
    FakeUiPort ui;
    PcNavigatorPage page(ui);
    auto *home = new QLabel(QStringLiteral("machine table"));
    page.setHomePage(home);
    page.resize(1000, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.currentPage(), home);
    QVERIFY(!page.verticalDivider()->isVisible());

    QSignalSpy regions(&page.controller(), &PcNavigatorController::regionChanged);
    page.rail()->destinationButtons().at(1)->click();
    QCOMPARE(page.controller().selectedDestination(), 1);
    QCOMPARE(regions.count(), 1);
    QCOMPARE(regions.at(0).at(0).toString(), QStringLiteral("pc_navigator"));
    QVERIFY(page.currentPage() != home);
    QVERIFY(page.verticalDivider()->isVisible());

    page.rail()->destinationButtons().at(0)->click();
    QCOMPARE(page.currentPage(), home);

    // 7 selects no destination, so the selection stays at 0.
    page.controller().handleScreenChanged(7);
    QCOMPARE(page.controller().selectedDestination(), 0);
}

// The columns are: which rail button, whether the operator confirms, and whether the browser
// opens. The last row is confirmed, but the opening fails.
void ShellTest::externalLinksOpenOnlyAfterConfirmation_data() {
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("opens");

    QTest::newRow("shop confirmed") << false << true << true;
    QTest::newRow("shop cancelled") << false << false << false;
    QTest::newRow("help confirmed") << true << true << true;
    QTest::newRow("help cancelled") << true << false << false;
    QTest::newRow("browser refuses") << true << true << false;
}

// Either button asks exactly once, with the same title and text, and tries its https address only
// when confirmed. The log gets a failure line only when the confirmed opening fails.
void ShellTest::externalLinksOpenOnlyAfterConfirmation() {
    QFETCH(bool, help);
    QFETCH(bool, confirmed);
    QFETCH(bool, opens);

    FakeUiPort ui;
    ui.confirmAnswer = confirmed;
    ui.openUrlSucceeds = opens;
    PcNavigatorPage page(ui);
    QToolButton *button = help ? page.rail()->helpButton() : page.rail()->shopButton();
    button->click();

    QCOMPARE(ui.confirmations.size(), 1);
    QCOMPARE(ui.confirmations.at(0), qMakePair(QStringLiteral("确认"), QStringLiteral("此操作会打开浏览器")));
    const QUrl expected = help ? page.controller().afterSaleUrl() : page.controller().homeUrl();
    QVERIFY(expected.isValid() && expected.scheme() == QLatin1String("https"));
    // The fake port records the address even when opening fails, as the "browser refuses" row
    // shows.
    QCOMPARE(ui.openedUrls, confirmed ? QList<QUrl>{expected} : QList<QUrl>{});
    const QString failure = QStringLiteral("失败, 无法打开 ") + expected.toString();
    // The failure line contains the full address, so its presence is tied to this very URL.
    QCOMPARE(readLog().contains(failure), confirmed && !opens);
}

void ShellTest::confirmDialogAnswersOnce_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("answer");

    QTest::newRow("ok") << "确定" << true;
    QTest::newRow("cancel") << "取消" << false;
    QTest::newRow("escape") << "escape" << false;
}

// The confirmation is a QMessageBox parented to the window and marked destructive. Whatever the
// answer, the callback runs exactly once; the 50 ms wait gives any further answer time to arrive,
// so a second call would be caught.
void ShellTest::confirmDialogAnswersOnce() {
    QFETCH(QString, press);
    QFETCH(bool, answer);

    QWidget window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Loading loading(&window);
    QtUiPort port(&window, loading);

    QList<bool> answers;
    port.confirm(QStringLiteral("确认删除"), QStringLiteral("确认删除网段吗"), true,
                 [&answers](bool ok) { answers.append(ok); });
    QMessageBox *box = window.findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // A destructive confirmation does not make the dangerous button the default.
    QVERIFY(box->defaultButton() && box->defaultButton()->property("destructive").toBool() == false);
    if (press == QLatin1String("escape")) {
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        QAbstractButton *target = nullptr;
        // The button to press is found by its translated text; the loop leaves the last match in
        // target.
        for (QAbstractButton *button : box->buttons())
            if (button->text() == tr_(press))
                target = button;
        QVERIFY(target);
        target->click();
    }
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.first(), answer);
    QTest::qWait(50);
    QCOMPARE(answers.size(), 1);
}

void ShellTest::confirmationStandsApartFromWhatItOpensOver_data() {
    QTest::addColumn<bool>("overSheet");
    QTest::addColumn<int>("mode");
    QTest::newRow("over the window, light") << false << int(ThemeMode::Light);
    QTest::newRow("over a sheet, light") << true << int(ThemeMode::Light);
    QTest::newRow("over a sheet, dark") << true << int(ThemeMode::Dark);
}

// Over a sheet as over the window, a confirmation never blends into what is behind it: that is dimmed, the box's
// shadow falls around it, and the box has an outline of its own; closing it takes the dimming away again.
void ShellTest::confirmationStandsApartFromWhatItOpensOver() {
    QFETCH(bool, overSheet);
    QFETCH(int, mode);
    const ThemeMode previous = ThemeManager::instance().mode();
    ThemeManager::instance().setMode(ThemeMode(mode));
    QWidget window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Loading loading(&window);
    QtUiPort port(&window, loading);
    // The form is large enough that the box fits inside it with room on its left for the far
    // point.
    port.registerSheet(QStringLiteral("form"), [] {
        auto *form = new QWidget;
        form->setMinimumSize(640, 440);
        return SheetPage{QStringLiteral("更换IP"), form, {{640, 460}, {700, 520}}, {}};
    });
    QWidget *behind = &window;
    if (overSheet) {
        port.openSheet(QStringLiteral("form"));
        behind = port.openedSheet(QStringLiteral("form"));
        QVERIFY(behind);
        QVERIFY(QTest::qWaitForWindowExposed(behind));
    }
    // The pixels behind are taken before the box exists, as the baseline for the dimming.
    const QImage before = behind->grab().toImage();

    bool answered = false;
    port.confirm(QStringLiteral("提示"), QStringLiteral("修改后机器会自动进行重启"), true,
                 [&answered](bool) { answered = true; });
    QMessageBox *box = behind->findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    const QImage after = behind->grab().toImage();
    // The box's global position is mapped into behind's coordinates, so its area can be compared
    // with points grabbed from behind.
    const QRect boxArea(behind->mapFromGlobal(box->geometry().topLeft()), box->size());
    QVERIFY(behind->rect().contains(boxArea));
    const QPoint far(12, behind->height() / 2);
    const QPoint below(boxArea.center().x(), boxArea.bottom() + 4);
    // The far point must lie more than 40 px left of the box, so it is clear of the box's shadow.
    QVERIFY(boxArea.left() > far.x() + 40);
    QCOMPARE(before.pixel(below), before.pixel(far)); // the same background at both places ...
    // Darker by a share, so that it holds on the dark theme's dark surface too.
    QVERIFY2(qGray(after.pixel(far)) <= qGray(before.pixel(far)) * 0.8, "the window behind is dimmed");
    // Compared with the already dimmed far point, so what is measured here is the shadow itself
    // and not the dimming.
    QVERIFY2(qGray(after.pixel(below)) <= qGray(after.pixel(far)) * 0.85, "the shadow falls under the box");
    const QImage face = box->grab().toImage();
    const QPoint edge(face.width() / 2, 0);
    const QPoint inside(face.width() / 2, 6);
    QVERIFY2(qAbs(qGray(face.pixel(edge)) - qGray(face.pixel(inside))) > 40, "the box has an outline");

    for (QAbstractButton *button : box->buttons())
        if (button->text() == tr_(QStringLiteral("取消")))
            button->click();
    QTRY_VERIFY(answered);
    // The dimming is removed once the box closes; the far pixel must return to its value from
    // before the box opened.
    QTRY_COMPARE(behind->grab().toImage().pixel(far), before.pixel(far));
    // The previous mode is set back because the theme manager is a single shared instance.
    ThemeManager::instance().setMode(previous);
}

// An exit status of 3 stands for a launcher that fails; 0 stands for one that hands the address
// on.
void ShellTest::browserThatEndsAtOnceIsTold_data() {
    QTest::addColumn<int>("exitStatus");
    QTest::newRow("no browser behind the launcher") << 3;
    QTest::newRow("handed to a running browser") << 0;
}

// The desktop's launcher is started for an address; when it ends at once with an error (no browser registered, a
// browser that cannot start) the operator is told, without the address's query (a console token); when it ends
// well, nothing is said.
void ShellTest::browserThatEndsAtOnceIsTold() {
    QFETCH(int, exitStatus);
    QTemporaryDir bin;
    QFile launcher(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\necho \"$1\" > \"${0%/*}/opened\"\nexit " + QByteArray::number(exitStatus) + "\n");
    launcher.close();
    // The owner's execute bit is needed for the script to be run by name.
    QVERIFY(launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());

    QWidget window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Loading loading(&window);
    QtUiPort port(&window, loading);
    const QUrl console(QStringLiteral("http://127.0.0.1:9/?auth=token-of-a-password"));
    // openUrl returns true as soon as the launch is started; the outcome only shows later.
    QVERIFY(port.openUrl(console));
    // What the launcher was given, once it has written it down.
    const auto handed = [&bin] {
        QFile opened(bin.filePath(QStringLiteral("opened")));
        return opened.open(QIODevice::ReadOnly) ? opened.readAll().trimmed() : QByteArray();
    };
    // The launcher gets the full encoded address, query included; only what the operator and the
    // log see leaves the query out.
    QTRY_COMPARE(handed(), console.toEncoded());
    if (exitStatus != 0) {
        QTRY_VERIFY(window.findChild<QMessageBox *>());
        const QString told = window.findChild<QMessageBox *>()->informativeText();
        QVERIFY2(told.contains(QLatin1String("127.0.0.1:9")) && told.contains(QString::number(exitStatus)),
                 qPrintable(told));
        QVERIFY(!told.contains(QLatin1String("token")));
        // The logged address stops at the path, without the query.
        QVERIFY(readLog().contains(QStringLiteral("浏览器未能打开 http://127.0.0.1:9/, 退出码: %1").arg(exitStatus)));
        QVERIFY(!readLog().contains(QLatin1String("token-of-a-password")));
    } else {
        // With a status of 0, 300 ms pass with no message box being shown.
        QTest::qWait(300);
        QVERIFY(!window.findChild<QMessageBox *>());
    }
    qputenv("PATH", path);
}

// Every action code from 1 to 14 maps to an icon name, and together with the rail's eleven names
// all names must differ. Each is drawn at 24 px tinted red, and at least one pixel must be opaque
// and strongly red with little green. Code 99 has no icon.
void ShellTest::everyActionButtonHasAnIcon() {
    // The machine table's action codes, and the rail's own icons.
    QStringList names;
    for (int code = 1; code <= 14; ++code)
        names << IconLibrary::actionIconName(QString::number(code));
    names << QStringLiteral("home") << QStringLiteral("home_filled") << QStringLiteral("settings")
          << QStringLiteral("settings_filled") << QStringLiteral("shop") << QStringLiteral("help")
          << QStringLiteral("search") << QStringLiteral("clear") << QStringLiteral("refresh")
          << QStringLiteral("columns") << QStringLiteral("close");
    // Two codes sharing a name would shrink the set below the list's size.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString &name : names) {
        const QImage image = IconLibrary::pixmap(name, 24, Qt::red).toImage();
        QVERIFY2(!image.isNull(), qPrintable(name));
        // Tinted to the colour asked for, and not blank.
        bool drawn = false;
        // The scan stops at the first pixel that is opaque, strongly red and low in green.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn =
                    qAlpha(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 50;
        QVERIFY2(drawn, qPrintable(name));
    }
    QVERIFY(IconLibrary::actionIconName(QStringLiteral("99")).isEmpty());
}

void ShellTest::blockingWebCallIsRefusedOnTheWindowThread() {
    // It would freeze the window for up to minutes: the call is refused before anything is sent.
    auto client = createWebClient();
    // The request has a GET method, a loopback URL on port 1, and two empty trailing members; it
    // must throw std::logic_error on the window thread.
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             client->sendAndWait({"GET", QUrl(QStringLiteral("http://127.0.0.1:1/")), {}, {}}));
}

RIGWELL_GUI_TEST_MAIN(ShellTest)
#include "test_shell.moc"
