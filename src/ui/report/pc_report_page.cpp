/*
 * Builds a report page whose chart card follows the controller: redrawn on each reportChanged, a
 * refresh asked for whenever the page is shown, and filled once at creation.
 */
#include "report/pc_report_page.h"

#include "controller/pc_report_controller.h"
#include "report/report_chart_card.h"
#include "report/report_page.h"

ReportPage *createPcReportPage(PcReportController &controller) {
    auto *page = new ReportPage();
    ReportChartCard *card = page->chartCard();
    QObject::connect(&controller, &PcReportController::reportChanged, card,
                     [card, &controller] { card->setPowers(controller.powers()); });
    QObject::connect(page, &ReportPage::shown, &controller, &PcReportController::refresh);
    card->setPowers(controller.powers());
    return page;
}
