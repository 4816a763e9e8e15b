/*
 * Builds the machine table page and keeps it in step with PcHomeController. The constructor lays
 * out, from top to bottom, a thin progress bar with a text and Stop row, a header row (search on
 * one side, the missing, rescan and columns buttons on the other), the action bar, a stack holding
 * either the grid or the empty-state image, and a footer with the farm name and the pager. Button,
 * search and pager signals go straight to controller slots. The page keeps no state of its own: it
 * redraws from the controller when `regionChanged` names a region, and `pcHome` redraws every
 * region. Language and theme changes both go through `retranslate`, which resets texts and icons
 * and then redraws everything.
 */
#include "home/pc_home_page.h"
#include "port/view_regions.h"

#include "controller/export_controller.h"
#include "controller/home_operations.h"
#include "controller/last_scan_census.h"
#include "controller/miner_console_opener.h"
#include "controller/pc_home_controller.h"
#include "controller/scan_progress_text.h"
#include "engine/scan_coordinator.h"
#include "home/action_bar.h"
#include "home/data_pager.h"
#include "home/machine_grid_view.h"
#include "home/pc_search_widget.h"
#include "home/sheets/home_sheets.h"
#include "shell/qt_ui_port.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"
#include "widgets/two_sided_row.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

PcHomePage::PcHomePage(PcHomeController &controller, QtUiPort &ui, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_ui(ui) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 8);
    outer->setSpacing(8);

    m_progress = new QProgressBar(this);
    // A range of 0 to 1000 gives per-mille steps for the scanner's fraction, which
    // `redrawProgress` scales by 1000.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    outer->addWidget(m_progress);
    m_progressRow = new QWidget(this);
    auto *progressRow = new QHBoxLayout(m_progressRow);
    progressRow->setContentsMargins(0, 0, 0, 0);
    m_progressText = new QLabel(m_progressRow);
    m_progressText->setTextFormat(Qt::PlainText);
    m_stop = new QPushButton(m_progressRow);
    progressRow->addWidget(m_progressText, 1);
    progressRow->addWidget(m_stop);
    outer->addWidget(m_progressRow);

    // Search at the left, rescan and columns at the right; a narrow page puts the buttons under the search.
    m_search = new PcSearchWidget(this);
    auto *buttons = new QWidget(this);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_rescan = new QPushButton(buttons);
    m_columns = new QPushButton(buttons);
    m_missing = new QPushButton(buttons);
    m_missing->setObjectName(QStringLiteral("missingMachinesButton"));
    buttonRow->addWidget(m_missing);
    buttonRow->addWidget(m_rescan);
    buttonRow->addWidget(m_columns);
    m_header = new TwoSidedRow(m_search, buttons, this);
    outer->addWidget(m_header);

    m_actionBar = new ActionBar(this);
    outer->addWidget(m_actionBar);

    m_tableStack = new QStackedWidget(this);
    // The grid reads the same table state and column layout that `redrawTable` and `redrawPager`
    // read here, so the page and the grid always show the same rows.
    m_grid = new MachineGridView(&controller.table(), &controller.columns(), m_tableStack);
    // Shown in place of the grid whenever the table state has no rows (see `redrawTable`).
    m_empty = new QLabel(m_tableStack);
    m_empty->setAlignment(Qt::AlignCenter);
    m_tableStack->addWidget(m_grid);
    m_tableStack->addWidget(m_empty);
    // A stretch of 1 gives the table all the height the other rows leave free.
    outer->addWidget(m_tableStack, 1);

    m_farm = new QLabel(this);
    QFont farmFont = m_farm->font();
    farmFont.setPixelSize(15);
    farmFont.setWeight(QFont::Medium);
    m_farm->setFont(farmFont);
    m_farm->setTextFormat(Qt::PlainText); // a farm name is the operator's text, never markup
    m_pager = new DataPager(this);
    // The farm name is read in full: when it and the pager do not fit side by side, the pager goes below.
    m_footer = new TwoSidedRow(m_farm, m_pager, this);
    outer->addWidget(m_footer);

    // Each of these only forwards the user's action. Whatever changes as a result comes back
    // through `regionChanged` and is redrawn there.
    connect(m_search, &PcSearchWidget::submitted, &controller, &PcHomeController::onSubmitted);
    connect(m_search, &PcSearchWidget::cleared, &controller, &PcHomeController::onSearchCleared);
    connect(m_rescan, &QPushButton::clicked, &controller, &PcHomeController::reScan);
    connect(m_stop, &QPushButton::clicked, &controller, &PcHomeController::stopScan);
    connect(m_columns, &QPushButton::clicked, &controller, &PcHomeController::openCustomColumns);
    connect(m_missing, &QPushButton::clicked, &controller, &PcHomeController::openMissingMachines);
    connect(m_actionBar, &ActionBar::actionPressed, &controller, &PcHomeController::onSegmentPressed);
    connect(m_pager, &DataPager::pageRequested, &controller, &PcHomeController::onPageNavigationEnd);
    connect(m_pager, &DataPager::rowsPerPageChosen, &controller,
            [&controller](int rows) { controller.changeRowsPerPage(rows); });
    // The view hands over the row's id, address and cpu, because the menu actions need them after
    // the row may have changed.
    connect(m_grid, &MachineGridView::rowContextMenuRequested, this,
            [this](const QPoint &pos, qint64 id, const QString &ip, const QString &cpu) {
                showContextMenu(pos, id, ip, cpu);
            });
    connect(&controller, &PcHomeController::regionChanged, this, &PcHomePage::onRegion);
    // A tick or untick redraws only the action bar count and the rescan button, not the whole
    // table.
    connect(&controller.table(), &MachineTableState::selectionChanged, this, &PcHomePage::redrawSelection);
    // Whether a scan runs decides the progress rows, the rescan button and which empty image is
    // shown, so a start or end of scanning redraws the whole page.
    connect(&controller.scanner(), &ScanCoordinator::scanningChanged, this, [this] { onRegion(ViewRegion::pcHome); });
    connect(&controller, &PcHomeController::farmChanged, this, &PcHomePage::redrawFarm);
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &PcHomePage::retranslate);
    // Icons and the progress bar style are built from the scheme's colours, so `retranslate`
    // rebuilds them. `update()` repaints the tinted panel that `paintEvent` draws.
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, [this] {
        retranslate();
        update();
    });

    // The home sheets are registered with the UI port once, when the page is built.
    HomeSheets::registerAll(m_ui, m_controller);
    // Runs last, once every widget exists: it sets all texts and icons and does the first full
    // redraw.
    retranslate();
}

// True when the last `redrawTable` found no rows.
bool PcHomePage::showsEmptyImage() const {
    return m_tableStack->currentWidget() == m_empty;
}

void PcHomePage::openDetail(qint64 id) {
    m_controller.openDetail(id);
}

// Redraws only the named region, and every region for `pcHome`. A region name not listed here does
// nothing.
void PcHomePage::onRegion(const QString &region) {
    const bool all = region == ViewRegion::pcHome;
    if (all || region == ViewRegion::scanProgress)
        redrawProgress();
    if (all || region == ViewRegion::segmentButton)
        redrawSelection();
    if (all || region == ViewRegion::dataTable)
        redrawTable();
    if (all || region == ViewRegion::dataPager)
        redrawPager();
    if (all || region == ViewRegion::missingMachines)
        redrawMissing();
    // The field is set from the table state's search text, replacing anything typed but not
    // submitted.
    if (all || region == ViewRegion::homeSearch)
        m_search->setText(m_controller.table().searchText());
}

// The bar and its text row are visible only while scanning, and the text is refreshed only then.
// Rescan is disabled during a scan.
void PcHomePage::redrawProgress() {
    const ScanCoordinator &scan = m_controller.scanner();
    m_progress->setVisible(scan.isScanning());
    // The int cast truncates: a progress of 0.4567 gives 456.
    m_progress->setValue(int(scan.progress() * 1000));
    m_progressRow->setVisible(scan.isScanning());
    if (scan.isScanning())
        m_progressText->setText(tr_(ScanProgressText::line(scan.progressNow())));
    m_rescan->setEnabled(!scan.isScanning());
}

// Rescan is disabled during a scan here as well as in `redrawProgress`, so the button ends in the
// same state whichever region is redrawn last.
void PcHomePage::redrawSelection() {
    m_actionBar->setSelectedCount(m_controller.table().selectedCount());
    m_rescan->setEnabled(!m_controller.isScanning());
}

// With rows, the grid is shown and nothing else is needed. With none, the image depends on the
// scan. While scanning it is the themed "nothing" image at 180 wide by 135 high. Otherwise it is
// the empty-data image at 300 by 225. Height is always three quarters of width.
void PcHomePage::redrawTable() {
    if (!m_controller.table().rows().isEmpty()) {
        m_tableStack->setCurrentWidget(m_grid);
        return;
    }
    const bool scanning = m_controller.isScanning();
    const bool dark = ThemeManager::instance().isDark();
    const QString image = scanning ? (dark ? ":/images/nothing_dark.svg" : ":/images/nothing.svg")
                                   : QStringLiteral(":/images/empty_data.svg");
    const int width = scanning ? 180 : 300;
    // Rendering at the widget's device pixel ratio keeps the image sharp on high-density screens.
    m_empty->setPixmap(QIcon(image).pixmap(QSize(width, width * 3 / 4), devicePixelRatioF()));
    m_tableStack->setCurrentWidget(m_empty);
}

void PcHomePage::redrawPager() {
    const MachineTableState &table = m_controller.table();
    // The pager gets the current page, the page count, the total row count and the rows per page,
    // all from the table state.
    m_pager->setState(table.pageIndex(), table.calculatePageCount(), table.totalCount(), table.rowsPerPage());
}

void PcHomePage::redrawMissing() {
    const int missing = m_controller.lastScanCensus().missingCount();
    // The button is hidden while nothing is missing. Its text is the translated key with the count
    // filled in, for example 3.
    m_missing->setVisible(missing > 0);
    m_missing->setText(tr_(UiText(QStringLiteral("失联数量"), {{QStringLiteral("count"), QString::number(missing)}})));
}

void PcHomePage::redrawFarm() {
    // The label's text is the translated key, a colon and the place name. It stays plain text (see
    // the constructor), so the name is shown as typed.
    m_farm->setText(tr_(QStringLiteral("当前场地")) + QStringLiteral(": ") + m_controller.currentPlaceName());
    // The tooltip is rich text: a bold translated title, a blank line, then each enabled segment
    // on its own line.
    QString tip = QStringLiteral("<b style='font-size:16px'>%1</b><br><br>").arg(tr_(QStringLiteral("启用的网段")));
    tip += m_controller.currentEnabledSegments().join(QStringLiteral("<br>"));
    m_farm->setToolTip(tip);
}

// Called on language and on theme change, since icons are tinted from the scheme. The missing
// button's text is set in `redrawMissing`, and only its icon here, in the error colour.
void PcHomePage::retranslate() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    m_rescan->setText(tr_(QStringLiteral("重新扫描")));
    m_rescan->setIcon(IconLibrary::icon(QStringLiteral("refresh"), scheme.primary));
    m_columns->setText(tr_(QStringLiteral("自定义列")));
    m_columns->setIcon(IconLibrary::icon(QStringLiteral("columns"), scheme.primary));
    m_missing->setIcon(IconLibrary::icon(QStringLiteral("info"), scheme.error));
    m_stop->setText(tr_(QStringLiteral("停止")));
    m_stop->setIcon(IconLibrary::icon(QStringLiteral("close"), scheme.primary));
    // The progress bar has no border and a transparent groove; only the chunk is coloured, in the
    // tertiary colour.
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                             "QProgressBar::chunk { background: %1; }")
                                  .arg(AppColors::tertiary(scheme).name()));
    // Redraws the farm label and every region, so their translated texts follow the new language
    // too.
    redrawFarm();
    onRegion(ViewRegion::pcHome);
}

// `exec` blocks until an action is chosen or the menu closes. The lambdas capture id, address and
// cpu by value, so they act on the row that was right-clicked.
void PcHomePage::showContextMenu(const QPoint &globalPos, qint64 id, const QString &ip, const QString &cpu) {
    QMenu menu(this);
    menu.addAction(tr_(QStringLiteral("详情")), this, [this, id] { openDetail(id); });
    menu.addAction(tr_(QStringLiteral("导出日志")), this, [this, id] {
        // Both the export and the browser actions log the menu choice to the controller before
        // acting.
        m_controller.logMenuChoice(id, QStringLiteral("1"));
        m_controller.operations().exports().exportLog(id);
    });
    menu.addAction(tr_(QStringLiteral("使用浏览器打开")), this, [this, id, ip, cpu] {
        m_controller.logMenuChoice(id, QStringLiteral("2"));
        m_controller.operations().consoles().openMinerByGoogle(ip, cpu);
    });
    menu.exec(globalPos);
}

void PcHomePage::paintEvent(QPaintEvent *) {
    // The page sits in a rounded panel tinted with the surface-variant colour at half opacity.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor panel = AppColors::surfaceVariant(ThemeManager::instance().scheme());
    panel.setAlphaF(0.5);
    QPainterPath path;
    // The panel is inset 4 px on each side, with corners of radius 15. Child widgets paint over
    // it.
    path.addRoundedRect(rect().adjusted(4, 4, -4, -4), 15, 15);
    painter.fillPath(path, panel);
}
