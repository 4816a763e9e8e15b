/*
 * Drives the home screen: it owns the table state, column layout, scan coordinator, detail
 * refresh, operations, unattended work and the last stored scan census, and wires them together.
 * Scan signals reload the table, with bursts of stored records throttled by a single-shot timer,
 * and every change is announced as a regionChanged id for the views to redraw. Segment buttons go
 * through an action table built once in the constructor. Opened sheets are tracked on a stack so
 * closeDialog closes the most recent one still open. onInit is meant to run after construction and
 * onClose before teardown.
 */
#include "pc_home_controller.h"

#include "port/view_regions.h"

#include "app/logger.h"
#include "app/service_registry.h"
#include "app/settings_errors.h"
#include "app/temperature_unit.h"
#include "controller/batch_command_runner.h"
#include "controller/change_ip_controller.h"
#include "controller/export_controller.h"
#include "controller/home_operations.h"
#include "controller/last_scan_census.h"
#include "controller/miner_console_opener.h"
#include "controller/scan_census_text.h"
#include "controller/scan_presenter.h"
#include "controller/scan_progress_text.h"
#include "controller/simple_command_flow.h"
#include "controller/unattended_work.h"
#include "db/machine_log_dao.h"
#include "engine/machine_detail_refresh.h"
#include "engine/scan_coordinator.h"
#include "miner/hi_constant_commands.h"
#include "port/ui_port.h"
#include "service/place_service.h"

#include <QDir>

// HomeOperations receives raw pointers to the table, columns and detail refresh, so those must be
// created before it, and it must not outlive them.
PcHomeController::PcHomeController(Services services, QObject *parent)
    : QObject(parent), m_services(services), m_columns(std::make_unique<ColumnLayout>()),
      m_table(std::make_unique<MachineTableState>(services.machineDao,
                                                  [place = services.place] { return place->currentPlaceId(); })),
      m_scan(std::make_unique<ScanCoordinator>(services)),
      m_detail(std::make_unique<MachineDetailRefresh>(services.place, services.machineDao)),
      m_operations(std::make_unique<HomeOperations>(services, m_table.get(), m_columns.get(), m_detail.get())) {
    // The unattended work asks this controller whether a scan runs, starts rescans through it, and
    // asks what blocks it through workInProgress.
    m_unattended =
        std::make_unique<UnattendedWork>(services, &m_operations->batches(),
                                         UnattendedWork::Hooks{[this] { return isScanning(); }, [this] { reScan(); },
                                                               [this] { return workInProgress(); }});
    // Without a place service the census is keyed by an empty id.
    m_lastCensus = std::make_unique<LastScanCensus>(
        services.scanStateDao, [place = services.place] { return place ? place->currentPlaceId() : QString(); });
    fillActionTable();
    // The timer throttles reloadFirstPage: the first call reloads at once and starts the timer,
    // calls inside the interval only set m_reloadPending, and the timeout does one reload for all
    // of them.
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(reloadIntervalMs);
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
        // The reload goes through reloadFirstPage, which restarts the timer, so a steady stream of
        // stored records keeps reloading at most once per interval.
        if (m_reloadPending)
            reloadFirstPage();
    });
    // The table follows the scan; these run before anyone else hears the scan's signals.
    connect(m_scan.get(), &ScanCoordinator::tableEmptied, this, &PcHomeController::onTableEmptied);
    connect(m_scan.get(), &ScanCoordinator::recordsStored, this, &PcHomeController::reloadFirstPage);
    // A pass flushes any pending reload at once, without waiting for the timer, then recounts so
    // the pager is right.
    connect(m_scan.get(), &ScanCoordinator::passEnded, this, [this] {
        if (m_reloadPending)
            reloadFirstPageNow();
        m_table->countRecords();
        emit regionChanged(ViewRegion::dataPager);
    });
    connect(m_scan.get(), &ScanCoordinator::scanFinished, this, &PcHomeController::onScanEnded);
    // The scan's progress, action bar and alerts, as the screens show them.
    connect(new ScanPresenter(*m_scan, services.ui, this), &ScanPresenter::regionChanged, this,
            &PcHomeController::regionChanged);
    connect(m_detail.get(), &MachineDetailRefresh::stored, this, &PcHomeController::reloadAfterRefresh);
    connect(m_columns.get(), &ColumnLayout::storeFailed, this, [this](const QString &file) {
        m_services.ui->alert(QStringLiteral("注意"), UiText(SettingsWriteError::messageKey(), {{"file", file}}));
    });
    connect(m_operations.get(), &HomeOperations::regionChanged, this, &PcHomeController::regionChanged);
    connect(m_operations.get(), &HomeOperations::poolSettingsRequested, this, [this] {
        // Until the settings screen has its pool page, say where profiles are added.
        m_services.ui->showMessage(QStringLiteral("请先在设置中添加矿池"));
        emit poolSettingsRequested();
    });
    // Farm changes are only followed when a place service exists.
    if (m_services.place) {
        connect(m_services.place, &PlaceService::placesChanged, this, &PcHomeController::farmChanged);
        connect(m_services.place, &PlaceService::currentPlaceChanged, this, &PcHomeController::onCurrentPlaceChanged);
        connect(m_services.place, &PlaceService::segmentsChanged, this, &PcHomeController::farmChanged);
    }
}

// The registry entry is removed only when it points at this instance, so destroying another
// instance leaves the registered one in place.
PcHomeController::~PcHomeController() {
    if (ServiceRegistry::find<PcHomeController>() == this)
        ServiceRegistry::remove<PcHomeController>();
}

// Returns null when no controller is registered.
PcHomeController *PcHomeController::to() {
    return ServiceRegistry::find<PcHomeController>();
}

// The shown place id is recorded before the first reload, so a currentPlaceChanged for the same
// farm later reloads nothing.
void PcHomeController::onInit() {
    // Log monitoring writes its daily folders below the working directory.
    m_columns->load();
    readTempUnit();
    if (m_services.place)
        m_shownPlaceId = m_services.place->currentPlaceId();
    m_operations->consoles().removeLeftoverPages();
    QDir().mkpath(QDir::currentPath() + QStringLiteral("/Documents/machine_logs"));
    m_table->reload();
    m_table->countRecords();
    refreshLastCensus();
    m_unattended->start();
    emit regionChanged(ViewRegion::pcHome);
    notifyTable();
    emit regionChanged(ViewRegion::segmentButton);
}

// Unattended work stops before the scan is cancelled, since its hooks can call reScan.
void PcHomeController::onClose() {
    m_unattended->stop();
    m_scan->cancel();
    m_operations->stopAll();
}

// The search and selection are cleared only when idle; a running scan keeps them, but reScan is
// still passed the current settings.
void PcHomeController::reScan() {
    if (!m_scan->isScanning()) {
        m_table->setSearchText(QString());
        m_table->clearSelection();
        emit regionChanged(ViewRegion::homeSearch);
        emit regionChanged(ViewRegion::segmentButton);
    }
    m_scan->reScan(m_services.scanSettings());
}

void PcHomeController::stopScan() {
    m_scan->stop();
}

// The result is empty when nothing blocks. Otherwise the first open sheet in this list order is
// named, or else the running batch count, such as 2, is reported as "2 个批量操作运行中".
QString PcHomeController::workInProgress() const {
    static const QLatin1String selectionSheets[] = {SheetId::changeIp,  SheetId::changePool,  SheetId::switchMode,
                                                    SheetId::upgrade,   SheetId::sendCommand, SheetId::monitorLog,
                                                    SheetId::inProgress};
    for (const QLatin1String sheetId : selectionSheets)
        if (m_services.ui->isSheetOpen(sheetId))
            return QStringLiteral("窗口 ") + sheetId;
    if (const int batches = m_operations->batches().runningCount())
        return QStringLiteral("%1 个批量操作运行中").arg(batches);
    return QString();
}

void PcHomeController::onCurrentPlaceChanged(const QString &placeId) {
    // The table shows the current farm: another farm made current (on any screen or by the command line's
    // process) brings its machines, from page 1, with nothing of the last farm selected.
    if (placeId == m_shownPlaceId)
        return;
    m_shownPlaceId = placeId;
    m_table->clearSelection();
    m_table->setPageIndex(1);
    m_table->reload();
    m_table->countRecords();
    refreshLastCensus();
    emit regionChanged(ViewRegion::pcHome);
    notifyTable();
    emit regionChanged(ViewRegion::segmentButton);
}

// Back to page 1 with nothing selected, because the rows shown before no longer exist.
void PcHomeController::onTableEmptied() {
    m_table->setPageIndex(1);
    m_table->reload();
    m_table->clearSelection();
    m_table->countRecords();
    notifyTable();
}

// A pending throttled reload is done now so the table matches the final store before counting.
void PcHomeController::onScanEnded(int totalCount, const QString &error) {
    if (m_reloadPending)
        reloadFirstPageNow();
    m_table->countRecords(); // what is stored now and the search selects, whatever the workers found
    notifyTable();
    refreshLastCensus();
    // A scan that ended with an error shows no census here.
    if (!error.isEmpty())
        return;
    UiText census = ScanCensusText::summary(endedScanCensus());
    if (!m_scan->lastScanStopped())
        return m_services.ui->showMessage(census);
    // The stop comes first; the census below it counts only the addresses the scan heard.
    UiText message = ScanProgressText::stopped(totalCount);
    // The census's extra lines are moved out so they follow it as lines of the same message. A
    // stopped scan with two missing-machine lines shows the stop line, the census line, then those
    // two.
    std::vector<UiText> missing = std::exchange(census.nextLines, {});
    message.addLine(std::move(census));
    for (UiText &line : missing)
        message.addLine(std::move(line));
    m_services.ui->showMessage(message);
}

// The live census has no reliable `replaced` of its own. It takes the stored one only when counts
// and missing match, meaning the stored census is this scan's.
ScanCensusSummary PcHomeController::endedScanCensus() const {
    ScanCensusSummary census = m_scan->lastCensus();
    const ScanCensusSummary &kept = m_lastCensus->summary();
    if (kept.counts == census.counts && kept.missing == census.missing)
        census.replaced = kept.replaced; // the kept census is this scan's (keeping it can fail)
    return census;
}

void PcHomeController::refreshLastCensus() {
    m_lastCensus->refresh();
    emit regionChanged(ViewRegion::missingMachines);
}

void PcHomeController::openMissingMachines() {
    refreshLastCensus();
    openSheet(SheetId::missingMachinesSheet);
}

// Called for each batch of stored records; see the timer set up in the constructor.
void PcHomeController::reloadFirstPage() {
    if (m_reloadTimer.isActive()) {
        m_reloadPending = true;
        return;
    }
    reloadFirstPageNow();
    m_reloadTimer.start();
}

// Clears the pending flag first, so the next timer timeout does not reload again.
void PcHomeController::reloadFirstPageNow() {
    m_reloadPending = false;
    m_table->setPageIndex(1);
    m_table->reload();
    notifyTable();
}

bool PcHomeController::isScanning() const {
    return m_scan->isScanning();
}

// An empty choice is ignored, and a new page size always starts from page 1.
void PcHomeController::changeRowsPerPage(std::optional<int> value) {
    if (!value)
        return;
    m_table->setRowsPerPage(*value);
    m_table->setPageIndex(1);
    m_table->reload();
    emit regionChanged(ViewRegion::pcHome);
    notifyTable();
}

// The view's index counts from 0 and the table's from 1, so index 0 loads page 1.
void PcHomeController::onPageNavigationEnd(int index) {
    m_table->setPageIndex(index + 1);
    m_table->reload();
    emit regionChanged(ViewRegion::pcHome);
    notifyTable();
}

void PcHomeController::onSubmitted(const QString &text) {
    m_table->setSearchText(text);
    m_table->clearSelection();
    m_table->setPageIndex(1);
    m_table->reload();
    emit regionChanged(ViewRegion::pcHome);
    notifyTable();
}

// The temperature unit is reread, since the setting may have changed elsewhere.
void PcHomeController::refreshDataSource() {
    readTempUnit();
    m_table->clearSelection();
    m_table->reload();
    m_table->countRecords();
    emit regionChanged(ViewRegion::pcHome);
    notifyTable();
}

// A failed query is logged and returned as empty, the same as no such id.
std::optional<MachineLogModel> PcHomeController::machineById(qint64 id) const {
    Logger::log(QStringLiteral("查询数据  %1").arg(id));
    try {
        return m_services.machineDao->selectById(id);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("查询数据失败: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// The current page is kept, unlike the scan reloads, so the refreshed row stays in view.
void PcHomeController::reloadAfterRefresh() {
    m_table->reload();
    emit regionChanged(ViewRegion::machineDetailSheet);
    notifyTable();
}

void PcHomeController::notifyTable() {
    emit regionChanged(ViewRegion::dataTable);
    emit regionChanged(ViewRegion::dataPager);
}

void PcHomeController::onChangeCustomColumns(const CustomColumnsModel &model) {
    m_columns->onChangeCustomColumns(model);
    emit regionChanged(ViewRegion::pcHome);
    emit regionChanged(ViewRegion::customColumnsDialog);
    notifyTable();
}

void PcHomeController::reorderGridColumns(int from, std::optional<int> to) {
    m_columns->reorderGridColumns(from, to);
    emit regionChanged(ViewRegion::pcHome);
    notifyTable();
    emit regionChanged(ViewRegion::segmentButton);
}

QString PcHomeController::currentPlaceName() const {
    return m_services.place ? m_services.place->currentPlaceName() : QString();
}

QStringList PcHomeController::currentEnabledSegments() const {
    return m_services.place ? m_services.place->currentEnableSegment() : QStringList();
}

void PcHomeController::openCustomColumns() {
    openSheet(SheetId::customColumns);
}

// Codes that open a command dialog share one action, which passes the pressed entry on so the
// dialog knows which command it is. The sheet helper builds one opener per sheet id. Any code
// missing from this table gets the not-open message in onSegmentPressed.
void PcHomeController::fillActionTable() {
    const Action commonCommand = [this](const KeyValueModel &entry) {
        m_operations->commonCommands().buildCommonCommandDialog(entry);
    };
    const auto sheet = [this](QLatin1String sheetId) {
        return [this, sheetId](const KeyValueModel &) { openSheet(sheetId); };
    };
    m_actions = {
        {QStringLiteral("1"), commonCommand}, // LED on
        {QStringLiteral("2"), commonCommand}, // LED off
        {QStringLiteral("3"), commonCommand}, // reboot
        {QStringLiteral("4"), [this](const KeyValueModel &) { buildChangeIpDialog(); }},
        {QStringLiteral("5"), sheet(SheetId::switchMode)},
        {QStringLiteral("6"), sheet(SheetId::sendCommand)},
        {QStringLiteral("7"), sheet(SheetId::changePool)},
        {QStringLiteral("8"), commonCommand}, // DHCP
        {QStringLiteral("9"), sheet(SheetId::upgrade)},
        {QStringLiteral("10"), commonCommand},              // static address
        {QStringLiteral("11"), commonCommand},              // sleep
        {QStringLiteral("12"), sheet(SheetId::monitorLog)}, // log monitoring: cycle and frequency
        {QStringLiteral("13"), commonCommand},              // wake
        {QStringLiteral("14"), [this](const KeyValueModel &) { m_operations->exports().exportSelection(); }},
    };
}

// The loop does not stop at the first match, so when a code appears twice the last entry wins. A
// code missing from the button list is logged and ignored.
void PcHomeController::onSegmentPressed(const QString &code) {
    std::optional<KeyValueModel> entry;
    for (const KeyValueModel &button : HiConstant::buttonListTxt())
        if (button.key == code)
            entry = button;
    const QString label = entry ? entry->value.toString() : QString();
    Logger::log(QStringLiteral("点击按钮: ") + code + QStringLiteral(", value: ") + label);
    if (!entry)
        return;
    if (const auto action = m_actions.constFind(code); action != m_actions.constEnd())
        return (*action)(*entry);
    // A code without an operation.
    Logger::log(QStringLiteral("该功能尚未开放: ") + label);
    m_services.ui->showMessage(UiText(label).addLine(UiText(QStringLiteral("该功能尚未开放"))));
}

void PcHomeController::buildChangeIpDialog() {
    m_operations->changeIps().buildChangeIpDialog();
    openSheet(SheetId::changeIp);
}

// An id already on the stack is moved to the top, so each sheet appears once and the top is the
// most recently opened.
void PcHomeController::openSheet(const QString &sheetId) {
    m_sheetStack.removeAll(sheetId);
    m_sheetStack << sheetId;
    m_services.ui->openSheet(sheetId);
}

// Ids of sheets already closed some other way are discarded. Only the first one still open is
// closed, and the operations' sheet inputs are reset every time.
void PcHomeController::closeDialog() {
    Logger::log(QStringLiteral("关闭当前弹窗"));
    while (!m_sheetStack.isEmpty()) {
        const QString sheetId = m_sheetStack.takeLast();
        if (m_services.ui->isSheetOpen(sheetId)) {
            m_services.ui->closeSheet(sheetId);
            break;
        }
    }
    m_operations->resetSheets();
}

// The detail sheet is closed first so it reopens for the new id.
void PcHomeController::openDetail(qint64 id) {
    m_services.ui->closeSheet(SheetId::machineDetail);
    m_detailId = id;
    openSheet(SheetId::machineDetail);
}

void PcHomeController::logMenuChoice(qint64 id, const QString &value) {
    Logger::log(QStringLiteral("操作菜单: ID: %1 值: %2 ").arg(id).arg(value));
}

// The table converts temperatures with the unit stored in the settings.
void PcHomeController::readTempUnit() {
    m_table->setTempUnit(TemperatureUnit::stored());
}
