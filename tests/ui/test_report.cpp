/*
 * Checks the report page and its hash-rate chart card. The card sorts machine powers into four
 * classes, draws one pie slice per class with its share as the label, and writes a legend of class
 * bounds. Tests feed powers to a card directly, switch the active language, and drive a full main
 * window through the navigation rail. In the full window the report must follow the current farm,
 * a finished scan, and coming back into view, all read from the machine log store.
 */
#include "app/translation_library.h"
#include "controller/pc_home_controller.h"
#include "controller/pc_navigator_controller.h"
#include "controller/pc_report_controller.h"
#include "db/machine_log_dao.h"
#include "engine/scan_coordinator.h"
#include "farm_fixture.h"
#include "report/report_chart_card.h"
#include "report/report_page.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "shell/desktop_pages.h"
#include "shell/main_page.h"
#include "shell/main_window.h"
#include "shell/navigation_rail.h"
#include "shell/pc_navigator_page.h"
#include "style/app_theme.h"
#include "test_env.h"

#include <QApplication>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>

namespace {

// Labels come back in slice order, which is the class order the card uses.
QStringList sliceLabels(QPieSeries *series) {
    QStringList labels;
    for (const QPieSlice *slice : series->slices())
        labels << slice->label();
    return labels;
}

QList<double> sliceValues(QPieSeries *series) {
    QList<double> values;
    for (const QPieSlice *slice : series->slices())
        values << slice->value();
    return values;
}

// Each number gives its own ip and dna, so one batch can hold several distinct machines for the
// same farm.
MachineLogModel machine(const QString &placeId, int number, const QString &ghsspd) {
    MachineLogModel m;
    m.placeId = placeId;
    m.ip = QStringLiteral("127.220.8.%1").arg(number);
    m.dna = QStringLiteral("report-%1").arg(number);
    m.ghsspd = ghsspd;
    return m;
}

} // namespace

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(rigwell::test::startServices());
        ThemeManager::instance().applyStoredMode();
    }
    // Tests may switch to Chinese; resetting to English after each one keeps later tests' English
    // text checks valid.
    void cleanup() { TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en")); }

    void cardDrawsTheClasses_data();
    void cardDrawsTheClasses();
    void cardTextsFollowTheLanguage();
    void railReportFollowsTheCurrentFarm();
    void aSmallShareIsWrittenBesideItsSection();
};

// With powers 0, 50, 100 and 150, one machine falls in each class, so each class holds 25.0%. With
// the top power at 150, the legend puts the upper bounds at 100.0 and 150.0. When every machine is
// stopped, all of them fall in the zero class and every bound collapses to 0.0.
void ReportTest::cardDrawsTheClasses_data() {
    QTest::addColumn<QList<double>>("powers");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("legends");
    QTest::newRow("four machines") << QList<double>{0.0, 50.0, 100.0, 150.0}
                                   << QStringList{"25.0%", "25.0%", "25.0%", "25.0%"}
                                   << QList<double>{25.0, 25.0, 25.0, 25.0}
                                   << QStringList{"0", "0 - 100.0", "100.0 - 150.0", ">= 150.0"};
    QTest::newRow("all stopped") << QList<double>{0.0, 0.0} << QStringList{"100.0%", "0.0%", "0.0%", "0.0%"}
                                 << QList<double>{100.0, 0.0, 0.0, 0.0}
                                 << QStringList{"0", "0 - 0.0", "0.0 - 0.0", ">= 0.0"};
}

// Four sections red, orange, green, blue with their shares, a ring starting at the top, and the legend; a card
// given no values afterwards shows nothing.
void ReportTest::cardDrawsTheClasses() {
    QFETCH(QList<double>, powers);
    QFETCH(QStringList, labels);
    QFETCH(QList<double>, values);
    QFETCH(QStringList, legends);

    // The page is shown before any powers are set, so the hidden chart is checked on a visible
    // page.
    ReportPage page;
    page.resize(500, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    ReportChartCard *card = page.chartCard();
    auto *chart = card->findChild<QChartView *>();
    QVERIFY(chart);
    QVERIFY(!chart->isVisible());

    card->setPowers(powers);
    QPieSeries *series = card->series();
    // There are always four slices, even when some classes are empty, as in the all-stopped row.
    QCOMPARE(series->count(), 4);
    QCOMPARE(sliceLabels(series), labels);
    QCOMPARE(sliceValues(series), values);
    QCOMPARE(card->legendTexts(), legends);
    const QList<QColor> colors{QColor(0xF4, 0x43, 0x36), QColor(0xFF, 0x98, 0x00), QColor(0x4C, 0xAF, 0x50),
                               QColor(0x21, 0x96, 0xF3)};
    for (int index = 0; index < 4; ++index) {
        QPieSlice *slice = series->slices().at(index);
        QCOMPARE(slice->color(), colors.at(index));
        // A share is written on its section; an empty class has no section to write on.
        QCOMPARE(slice->isLabelVisible(), values.at(index) > 0);
        QVERIFY(slice->labelFont().bold());
    }
    QCOMPARE(series->pieStartAngle(), 0.0); // twelve o'clock
    QVERIFY(chart->isVisible());
    // The card must keep a width-to-height ratio of about 1.2: the rounded tenfold ratio must be
    // 12.
    QCOMPARE(qRound(card->width() / double(card->height()) * 10), 12);

    // An empty power list removes every slice and hides the chart again.
    card->setPowers({});
    QVERIFY(!chart->isVisible());
    QCOMPARE(series->count(), 0);
}

void ReportTest::cardTextsFollowTheLanguage() {
    ReportPage page;
    // The page is built before the switch, so the title and heading must follow a language change
    // on an existing page.
    TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("zh"));
    QCOMPARE(page.titleText(), QStringLiteral("报告"));
    QCOMPARE(page.chartCard()->headingText(), QStringLiteral("算力分布(T)"));
    TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en"));
    QCOMPARE(page.titleText(), QStringLiteral("Report"));
    QCOMPARE(page.chartCard()->headingText(), QStringLiteral("Hashrate distribution(T)"));
}

// The rail's Report destination shows the current farm's machines only, and follows another farm made current and
// a scan that stored new records.
void ReportTest::railReportFollowsTheCurrentFarm() {
    PlaceService *places = PlaceService::to();
    MachineLogDao *dao = DbService::to()->machineDao.get();
    const QString first = places->currentPlaceId();
    const Place second{QStringLiteral("report-second-farm"), QStringLiteral("Second"), std::nullopt};
    places->doAddPlace(second);
    // The first farm gets one machine in each class (25% each). The second farm gets a single
    // machine at 90, which is its top power, so that machine lands in the top class.
    dao->saveBatchMachineLog({machine(first, 1, QStringLiteral("0.00")), machine(first, 2, QStringLiteral("50.00")),
                              machine(first, 3, QStringLiteral("100.00")), machine(first, 4, QStringLiteral("150.00")),
                              machine(second.id, 5, QStringLiteral("90.00"))});

    MainWindow window;
    installDesktopPages(window);
    window.resize(1200, 800);
    window.show();
    // The desktop page is waited for rather than read at once after show.
    QTRY_VERIFY(window.mainPage()->desktopPage());
    PcNavigatorPage *desktop = window.mainPage()->desktopPage();
    desktop->rail()->destinationButtons().at(PcNavigatorController::reportDestination)->click();
    auto *page = qobject_cast<ReportPage *>(desktop->currentPage());
    QVERIFY(page);
    ReportChartCard *card = page->chartCard();
    QCOMPARE(sliceLabels(card->series()), QStringList({"25.0%", "25.0%", "25.0%", "25.0%"}));
    QCOMPARE(card->legendTexts().last(), QStringLiteral(">= 150.0"));

    // Making another farm current must refresh both the report controller and the card, with no
    // click on the rail.
    places->changeCurrentPlace(second.id);
    QCOMPARE(PcReportController::to()->placeId(), second.id);
    QCOMPARE(sliceLabels(card->series()), QStringList({"0.0%", "0.0%", "0.0%", "100.0%"}));
    QCOMPARE(card->legendTexts().last(), QStringLiteral(">= 90.0"));

    // Records stored by a scan show once it ends.
    dao->saveBatchMachineLog({machine(second.id, 6, QStringLiteral("0.00"))});
    // Emitting the scanner's finish signal must make the card read the store again. The second
    // farm then holds 90 and 0, so 50% is zero and 50% is in the top class.
    emit PcHomeController::to()->scanner().scanFinished(2, QString());
    QCOMPARE(sliceLabels(card->series()), QStringList({"50.0%", "0.0%", "0.0%", "50.0%"}));

    // Away and back: the page reads the store again when it comes into view.
    desktop->rail()->destinationButtons().at(PcNavigatorController::homeDestination)->click();
    // This record is stored while the report is out of view and no signal is emitted, so only
    // coming back to the page can pick it up.
    dao->saveBatchMachineLog({machine(second.id, 7, QStringLiteral("0.00"))});
    desktop->rail()->destinationButtons().at(PcNavigatorController::reportDestination)->click();
    // The second farm now holds 90, 0 and 0, so the zero class counts 2 machines out of 3.
    QCOMPARE(card->report().classes.at(HashRateReport::Zero).count, 2);
    QCOMPARE(card->report().total, 3);
}

// A share too small for its section is written beside it in the card's text colour, so it reads whole; the others
// stay on their sections in white.
void ReportTest::aSmallShareIsWrittenBesideItsSection() {
    ReportPage page;
    page.resize(500, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // One stopped machine and 39 machines from 90.5 to 109.5 give the zero class 1/40 = 2.5%, a
    // section too thin to hold its label.
    QList<double> powers{0.0};
    for (int i = 1; i < 40; ++i)
        powers << 90.0 + i * 0.5;
    ReportChartCard *card = page.chartCard();
    card->setPowers(powers);
    // Events are processed so the chart lays out its labels. The label position is still polled,
    // since it may change only after a later layout pass.
    QApplication::processEvents();
    const QList<QPieSlice *> slices = card->series()->slices();
    QCOMPARE(slices.first()->label(), QStringLiteral("2.5%"));
    QTRY_COMPARE(slices.first()->labelPosition(), QPieSlice::LabelOutside);
    QVERIFY(slices.first()->isLabelVisible());
    QVERIFY(slices.first()->labelColor() != QColor(Qt::white));
    // The three other classes hold large shares, so their labels stay inside their sections in
    // white.
    for (int index = 1; index < 4; ++index) {
        QCOMPARE(slices.at(index)->labelPosition(), QPieSlice::LabelInsideHorizontal);
        QCOMPARE(slices.at(index)->labelColor(), QColor(Qt::white));
    }
}

RIGWELL_GUI_TEST_MAIN(ReportTest)
#include "test_report.moc"
