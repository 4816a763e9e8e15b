/*
 * Checks the narrow layout of the main window. Resizing through showAt() makes the main page
 * switch between its desktop and compact layouts, and compact() reaches the compact page, whose
 * home, settings and report pages and view models are then driven and read. initTestCase() seeds
 * 25 machine records for the current farm before building the window, so the home page has cards
 * to show. Qt Test runs the slots in order on one shared window, so state left by one test, such
 * as the farm deleted in the settings test, is what the next one starts from. The luminance
 * helpers grade rendered text by sampling pixels of a grabbed image.
 */
#include "compact/bottom_navigator.h"
#include "compact/compact_home_page.h"
#include "compact/compact_setting_page.h"
#include "compact/compact_widgets.h"
#include "compact/machine_card.h"
#include "controller/compact/home_view_model.h"
#include "controller/compact/main_view_model.h"
#include "controller/compact/setting_view_model.h"
#include "farm_fixture.h"
#include "home/frozen_column_table_view.h"
#include "report/report_chart_card.h"
#include "report/report_page.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "shell/desktop_pages.h"
#include "shell/main_page.h"
#include "shell/main_window.h"
#include "style/app_theme.h"
#include "test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor &colour) {
    // Linearises an sRGB channel in 0..1: small values scale linearly and the rest follow the 2.4
    // power curve, so 0.5 gives about 0.214. The weights favour green, so white gives 1 and black
    // gives 0.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The contrast of the text drawn in `area` of `image` against the background at the area's corner.
double drawnContrast(const QImage &image, const QRect &area) {
    // The pixel one in from the area's corner is taken as the background, which assumes the text
    // leaves that spot clear.
    const double background = luminance(image.pixelColor(area.topLeft() + QPoint(1, 1)));
    // 1.0 is the ratio of a colour against itself, so an area drawn in a single colour scores 1.
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = luminance(image.pixelColor(x, y));
            // The lighter and the darker value each get 0.05 added before dividing: black on white
            // gives 1.05 / 0.05 = 21, the highest possible ratio.
            best = qMax(best, (qMax(l, background) + 0.05) / (qMin(l, background) + 0.05));
        }
    return best;
}

} // namespace

// The narrow layout inside the real window: when its bottom bar shows, that it keeps its state across the width
// threshold, and what its pages show.
class TestCompactLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;

    // Null when the main page's compact page is not a BottomNavigator.
    BottomNavigator *compact() { return qobject_cast<BottomNavigator *>(window->mainPage()->compactPage()); }

    void showAt(int width, int height) {
        // Resizing before showing opens the window at the size whose layout is being checked, and
        // processing events afterwards lets the layout switch finish before the checks run.
        window->resize(width, height);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    }

private slots:
    void initTestCase() {
        ThemeManager::instance().applyStoredMode();
        QVERIFY(rigwell::test::startServices());
        const QString place = PlaceService::to()->currentPlaceId();
        QList<MachineLogModel> records;
        // Record i carries i * 1000 as its speed, so the first card reads 1000, and 25 records
        // fill at least the first page of cards.
        for (int i = 1; i <= 25; ++i) {
            MachineLogModel r;
            r.placeId = place;
            r.ip = QStringLiteral("127.227.0.%1").arg(i);
            r.dna = QStringLiteral("dna%1").arg(i);
            r.ghsspd = QString::number(i * 1000);
            r.temp = QStringLiteral("60");
            records << r;
        }
        DbService::to()->machineDao->saveBatchMachineLog(records);
        window = std::make_unique<MainWindow>();
        installDesktopPages(*window);
    }

    void bottomBarOnlyInPortrait_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("barShown");
        // The rows expect the bar whenever the height is at least the width: the 500 x 400
        // landscape window hides it, and the square one shows it.
        QTest::newRow("500 x 800") << 500 << 800 << true;
        QTest::newRow("500 x 400") << 500 << 400 << false;
        QTest::newRow("599 x 900") << 599 << 900 << true;
        QTest::newRow("square 500 x 500") << 500 << 500 << true;
    }

    void bottomBarOnlyInPortrait() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, barShown);
        showAt(width, height);
        // Every row is expected in the compact layout, so all of these widths lie below the switch
        // to the desktop layout.
        QCOMPARE(window->mainPage()->currentLayout(), MainPage::Layout::Compact);
        QVERIFY(compact());
        QCOMPARE(compact()->navigationBar()->isVisible(), barShown);
        QVERIFY(compact()->homePage()->isVisible());
    }

    void stateSurvivesCrossingTheThreshold() {
        showAt(500, 800);
        BottomNavigator *layout = compact();
        CompactHomePage *home = layout->homePage();
        QCOMPARE(home->cards().size(), HomeViewModel::pageSize);
        const QList<QLabel *> lines = home->cards().first()->findChildren<QLabel *>();
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QLabel *line) {
            return line->text().endsWith(QStringLiteral(":1000 TH/s")); // the unit the record holds
        }));
        QVERIFY(!home->actionButtons()->isVisible());
        home->multiSelectToggle()->click();
        QVERIFY(layout->homeViewModel().isMultiSelect());
        QVERIFY(home->actionButtons()->isVisible());
        // Ticking a card records its id in the view model's selection.
        home->cards().first()->tick()->click();
        QCOMPARE(layout->homeViewModel().selectedIds().size(), 1);

        // The window goes to 1000 wide, which switches to the desktop layout, and then back to
        // 500. The same navigator is expected to return, with multi-select, its toggle and the
        // tick all kept.
        showAt(1000, 800);
        QCOMPARE(window->mainPage()->currentLayout(), MainPage::Layout::Desktop);
        showAt(500, 800);
        QCOMPARE(compact(), layout);
        QVERIFY(layout->homeViewModel().isMultiSelect());
        QVERIFY(home->multiSelectToggle()->isOn());
        QVERIFY(home->cards().first()->isTicked());

        // Turning multi-select off empties the selection and takes the action buttons away.
        home->multiSelectToggle()->click();
        QVERIFY(layout->homeViewModel().selectedIds().isEmpty());
        QVERIFY(!home->actionButtons()->isVisible());
        QVERIFY(!home->cards().first()->tick()->isVisible());
    }

    void tableListFreezesTwoColumnsAndFollowsTheChips() {
        showAt(500, 800);
        CompactHomePage *home = compact()->homePage();
        // The view toggle switches the home page from cards to the table list. The test's last
        // line toggles it back so that later tests find cards again.
        home->viewToggle()->click();
        QVERIFY(compact()->homeViewModel().isListView());
        FrozenColumnTableView *table = home->table();
        QVERIFY(table->isVisible());
        QCOMPARE(table->frozenColumnCount(), 2);
        QCOMPARE(table->model()->rowCount(), HomeViewModel::pageSize);
        const int psColumn = 3 + 12; // "ID", "IP", "状态", then PS_FIELD is the 13th optional column
        QVERIFY(!table->isColumnHidden(psColumn));
        compact()->homeViewModel().showOrHideColumn(QStringLiteral("PS_FIELD"), false);
        // Hiding a column through the view model hides it in the table at once; when shown again,
        // the column is expected to be 160 pixels wide or more.
        QVERIFY(table->isColumnHidden(psColumn));
        compact()->homeViewModel().showOrHideColumn(QStringLiteral("PS_FIELD"), true);
        QVERIFY(table->columnWidth(psColumn) >= 160);
        home->viewToggle()->click();
    }

    void settingsRowsFollowModeAndFarm() {
        showAt(500, 800);
        compact()->mainViewModel().onBottomNavTap(MainViewModel::Settings);
        CompactSettingPage *settings = compact()->settingPage();
        QVERIFY(settings->isVisible());
        SettingViewModel &model = compact()->settingViewModel();
        QVERIFY(settings->segmentRow()->isVisible());
        // Usage mode 1 hides the offline rows, and mode 0 brings them back.
        model.changeUsageMode(1);
        QVERIFY(!settings->offlineRows()->isVisible());
        model.changeUsageMode(0);
        QVERIFY(settings->offlineRows()->isVisible());
        // The desktop settings delete the current farm: this page shows " - " and no segment row.
        PlaceService::to()->doDelPlace(*PlaceService::to()->currentPlace());
        QVERIFY(settings->placeLabel()->text().endsWith(QStringLiteral(" - ")));
        QVERIFY(!settings->segmentRow()->isVisible());
    }

    // The report is the current farm's: another farm made current shows its own chart, or none for a farm without
    // machines, never the chart of the farm shown before.
    void reportFollowsTheCurrentFarm() {
        showAt(500, 800);
        // Two new farms are added: North gets four machines and Empty gets none, so switching
        // between them shows whether the chart follows the current farm.
        SettingViewModel &settings = compact()->settingViewModel();
        const Place north = SettingViewModel::newPlace(QStringLiteral("North"));
        const Place empty = SettingViewModel::newPlace(QStringLiteral("Empty"));
        settings.addPlace(north);
        settings.addPlace(empty);
        settings.changeCurrentPlace(north.id);
        QList<MachineLogModel> records;
        for (int i = 0; i < 4; ++i) {
            MachineLogModel r;
            r.placeId = north.id;
            r.ip = QStringLiteral("127.227.1.%1").arg(i + 1);
            r.dna = QStringLiteral("north%1").arg(i);
            // The speeds are 0, 50, 100 and 150, so the legend's last band is expected to start at
            // 150.0.
            r.ghsspd = QString::number(i * 50); // TH/s, as the records hold them
            records << r;
        }
        DbService::to()->machineDao->saveBatchMachineLog(records);
        compact()->homeViewModel().doInit(); // as after a scan from this layout
        compact()->mainViewModel().onBottomNavTap(MainViewModel::Report);
        ReportChartCard *card = compact()->reportPage()->chartCard();
        QVERIFY(card->isVisible());
        QCOMPARE(card->report().total, 4);
        QCOMPARE(card->legendTexts().last(), QStringLiteral(">= 150.0"));

        settings.changeCurrentPlace(empty.id);
        // Switching to the farm without machines must empty the chart, and switching back must
        // restore North's four machines.
        QVERIFY(card->report().isEmpty());
        settings.changeCurrentPlace(north.id);
        QCOMPARE(card->report().total, 4);
    }

    // The theme changed in the desktop layout while the report sat hidden in the narrow one: back in the narrow
    // window its title, heading and legend read on what is behind them in the new theme, not in the last one's colours.
    void reportTextsReadAfterAThemeChange_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("dark to light") << int(ThemeMode::Dark) << int(ThemeMode::Light);
        QTest::newRow("light to dark") << int(ThemeMode::Light) << int(ThemeMode::Dark);
    }
    void reportTextsReadAfterAThemeChange() {
        QFETCH(int, from);
        QFETCH(int, to);
        // The mode in force is saved and restored at the end, so the next data row and later tests
        // start from it.
        const ThemeMode previous = ThemeManager::instance().mode();
        ThemeManager::instance().setMode(ThemeMode(from));
        showAt(500, 800);
        compact()->mainViewModel().onBottomNavTap(MainViewModel::Report);
        ReportPage *report = compact()->reportPage();
        QVERIFY(report->isVisible());
        QVERIFY(!report->chartCard()->report().isEmpty());
        // Going to the desktop layout hides the report, and the theme changes while it is hidden;
        // coming back shows whether the report took on the new colours.
        showAt(1000, 800);
        ThemeManager::instance().setMode(ThemeMode(to));
        showAt(500, 800);
        QVERIFY(report->isVisible());

        // One image of the whole page is grabbed, and each label's area is measured inside it in
        // page coordinates.
        const QImage image = report->grab().toImage();
        QList<QWidget *> texts{report->findChild<QLabel *>(QStringLiteral("reportTitle")),
                               report->findChild<QLabel *>(QStringLiteral("reportHeading"))};
        // The legend's four labels are named legendLabel0 to legendLabel3.
        for (int index = 0; index < 4; ++index)
            texts << report->findChild<QLabel *>(QStringLiteral("legendLabel%1").arg(index));
        for (QWidget *text : texts) {
            QVERIFY(text);
            const QRect area(text->mapTo(report, QPoint()), text->size());
            // 4.5:1 is the guidelines' minimum contrast for normal text, and the object name in
            // the message tells which label failed.
            QVERIFY2(drawnContrast(image, area) >= 4.5, qPrintable(text->objectName()));
        }
        ThemeManager::instance().setMode(previous);
    }
};

// The moc file included next holds the meta-object code for the Q_OBJECT class declared in this
// .cpp.
RIGWELL_GUI_TEST_MAIN(TestCompactLayout)
#include "test_compact_layout.moc"
