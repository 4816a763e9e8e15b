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

// The narrow layout inside the real window: when its bottom bar shows, that it keeps its state across the width
// threshold, and what its pages show.
class TestCompactLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;

    BottomNavigator *compact() { return qobject_cast<BottomNavigator *>(window->mainPage()->compactPage()); }

    void showAt(int width, int height) {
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
        home->cards().first()->tick()->click();
        QCOMPARE(layout->homeViewModel().selectedIds().size(), 1);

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
        home->viewToggle()->click();
        QVERIFY(compact()->homeViewModel().isListView());
        FrozenColumnTableView *table = home->table();
        QVERIFY(table->isVisible());
        QCOMPARE(table->frozenColumnCount(), 2);
        QCOMPARE(table->model()->rowCount(), HomeViewModel::pageSize);
        const int psColumn = 3 + 12; // "ID", "IP", "状态", then PS_FIELD is the 13th optional column
        QVERIFY(!table->isColumnHidden(psColumn));
        compact()->homeViewModel().showOrHideColumn(QStringLiteral("PS_FIELD"), false);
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
        model.changeUsageMode(1);
        QVERIFY(!settings->offlineRows()->isVisible());
        model.changeUsageMode(0);
        QVERIFY(settings->offlineRows()->isVisible());
        // The desktop settings delete the current farm: this page shows " - " and no segment row.
        PlaceService::to()->doDelPlace(*PlaceService::to()->currentPlace());
        QVERIFY(settings->placeLabel()->text().endsWith(QStringLiteral(" - ")));
        QVERIFY(!settings->segmentRow()->isVisible());
    }

    void reportTabShowsEveryFarmsPowers() {
        showAt(500, 800);
        compact()->mainViewModel().onBottomNavTap(MainViewModel::Report);
        QVERIFY(compact()->reportPage()->isVisible());
        QCOMPARE(compact()->reportPage()->chartCard()->report().total, 25);
    }
};

RIGWELL_GUI_TEST_MAIN(TestCompactLayout)
#include "test_compact_layout.moc"
