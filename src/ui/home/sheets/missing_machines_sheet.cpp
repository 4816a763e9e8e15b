/*
 * Fills the missing-machines sheet from the controller's last scan census: a summary line, one
 * read-only table row per missing machine, and a line naming the replaced boards. The constructor
 * builds the widgets once and then calls fill. fill runs again when the controller reports the
 * missing-machines region changed and when the UI language changes. Each run reads the census
 * afresh, so the sheet keeps no copy of its own.
 */
#include "home/sheets/missing_machines_sheet.h"

#include "controller/last_scan_census.h"
#include "controller/pc_home_controller.h"
#include "controller/scan_census_text.h"
#include "port/view_regions.h"
#include "ui_text.h"
#include "widgets/read_only_list.h"

#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kInset = 20;

// Plain text, so names taken from records show as written, and wrapped, so a long list of replaced
// boards stays inside the sheet.
QLabel *plainLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

MissingMachinesSheet::MissingMachinesSheet(PcHomeController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("missingMachinesSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, 12, kInset, kInset);
    layout->setSpacing(12);
    m_summary = plainLabel(this);
    layout->addWidget(m_summary);
    // The column count comes from LastScanCensus's column keys, fixed when the table is built.
    m_list = ReadOnlyList::create(int(LastScanCensus::columnKeys().size()), QStringLiteral("missingMachineList"), this);
    layout->addWidget(m_list, 1);
    m_replaced = plainLabel(this);
    layout->addWidget(m_replaced);

    connect(&controller, &PcHomeController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::missingMachines)
            fill();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &MissingMachinesSheet::fill);
    fill();
}

void MissingMachinesSheet::fill() {
    const ScanCensusSummary &census = m_controller.lastScanCensus().summary();
    m_summary->setText(
        census.missing.isEmpty()
            ? tr_(QStringLiteral("上次扫描没有失联矿机"))
            : tr_(UiText(QStringLiteral("失联矿机说明"),
                         {{QStringLiteral("count"), ScanCensusText::number(int(census.missing.size()))}})));
    // Headers are set again on every fill, so a language or temperature-unit change reaches them
    // as well as the cells.
    m_list->setHorizontalHeaderLabels(
        LastScanCensus::titles(m_controller.columns(), m_controller.table().tempUnitLabel()));
    // The table is resized to the current missing count: extra rows are dropped, and each kept
    // cell is replaced by setItem.
    m_list->setRowCount(int(census.missing.size()));
    for (int row = 0; row < census.missing.size(); ++row) {
        const QStringList cells = LastScanCensus::cells(census.missing[row], m_controller.table().tempUnit());
        for (int column = 0; column < cells.size(); ++column)
            m_list->setItem(row, column, ReadOnlyList::cell(cells[column]));
    }
    // With nothing missing only the summary shows. The replaced line gets its text only when there
    // is a board to name.
    m_list->setVisible(!census.missing.isEmpty());
    m_replaced->setVisible(!census.replaced.isEmpty());
    if (!census.replaced.isEmpty())
        m_replaced->setText(tr_(ScanCensusText::namedList(QStringLiteral("换板矿机"), census.replaced)));
}
