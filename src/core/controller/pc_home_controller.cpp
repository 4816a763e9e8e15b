#include "pc_home_controller.h"

#include "port/view_regions.h"

#include "app/logger.h"
#include "app/service_registry.h"
#include "app/settings_errors.h"
#include "app/temperature_unit.h"
#include "controller/batch_command_runner.h"
#include "controller/change_ip_controller.h"
#include "controller/change_pool_controller.h"
#include "controller/export_controller.h"
#include "controller/last_scan_census.h"
#include "controller/miner_console_opener.h"
#include "controller/monitor_log_controller.h"
#include "controller/scan_census_text.h"
#include "controller/scan_progress_text.h"
#include "controller/schedule_jobs.h"
#include "controller/send_command_controller.h"
#include "controller/simple_command_flow.h"
#include "controller/switch_mode_controller.h"
#include "controller/upgrade_controller.h"
#include "db/machine_log_dao.h"
#include "engine/auto_scan_timer.h"
#include "engine/machine_detail_refresh.h"
#include "engine/scan_coordinator.h"
#include "miner/hi_constant_commands.h"
#include "port/ui_port.h"
#include "service/place_service.h"

#include <QDir>

PcHomeController::PcHomeController(Services services, QObject *parent)
    : QObject(parent), m_services(services), m_columns(std::make_unique<ColumnLayout>()),
      m_table(std::make_unique<MachineTableState>(services.machineDao,
                                                  [place = services.place] { return place->currentPlaceId(); })),
      m_scan(std::make_unique<ScanCoordinator>(services)),
      m_autoScan(std::make_unique<AutoScanTimer>(
          services.place, [this] { return isScanning(); }, [this] { reScan(); })),
      m_detail(std::make_unique<MachineDetailRefresh>(services.place, services.machineDao)),
      m_runner(std::make_unique<BatchCommandRunner>(services, m_table.get())),
      m_simple(std::make_unique<SimpleCommandFlow>(services, m_table.get(), m_runner.get())),
      m_sendCommand(std::make_unique<SendCommandController>(m_table.get(), m_runner.get())),
      m_changePool(std::make_unique<ChangePoolController>(services, m_table.get(), m_runner.get())),
      m_switchMode(std::make_unique<SwitchModeController>(services, m_table.get(), m_runner.get())),
      m_changeIp(std::make_unique<ChangeIpController>(services, m_table.get(), m_runner.get())),
      m_upgrade(std::make_unique<UpgradeController>(services, m_table.get(), m_runner.get())),
      m_export(std::make_unique<ExportController>(services, m_table.get(), m_columns.get(), m_detail.get())),
      m_console(std::make_unique<MinerConsoleOpener>(services)) {
    m_monitorLog = std::make_unique<MonitorLogController>(services, m_table.get());
    m_scheduleJobs = std::make_unique<ScheduleJobs>(services.place, services.machineDao, m_runner.get(),
                                                    [this] { return isScanning(); });
    m_lastCensus = std::make_unique<LastScanCensus>(
        services.scanStateDao, [place = services.place] { return place ? place->currentPlaceId() : QString(); });
    m_autoScan->setBusyCheck([this] { return workInProgress(); });
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(reloadIntervalMs);
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
        if (m_reloadPending)
            reloadFirstPage();
    });
    // The table follows the scan; these run before anyone else hears the scan's signals.
    connect(m_scan.get(), &ScanCoordinator::tableEmptied, this, &PcHomeController::onTableEmptied);
    connect(m_scan.get(), &ScanCoordinator::recordsStored, this, &PcHomeController::reloadFirstPage);
    connect(m_scan.get(), &ScanCoordinator::passEnded, this, [this] {
        if (m_reloadPending)
            reloadFirstPageNow();
        m_table->countRecords();
        emit regionChanged(ViewRegion::dataPager);
    });
    connect(m_scan.get(), &ScanCoordinator::scanFinished, this, &PcHomeController::onScanEnded);
    connect(m_scan.get(), &ScanCoordinator::regionChanged, this, &PcHomeController::regionChanged);
    connect(m_detail.get(), &MachineDetailRefresh::stored, this, &PcHomeController::reloadAfterRefresh);
    connect(m_columns.get(), &ColumnLayout::storeFailed, this, [this](const QString &file) {
        m_services.ui->alert(QStringLiteral("注意"), UiText(SettingsWriteError::messageKey(), {{"file", file}}));
    });
    connect(m_runner.get(), &BatchCommandRunner::regionChanged, this, &PcHomeController::regionChanged);
    connect(m_sendCommand.get(), &SendCommandController::regionChanged, this, &PcHomeController::regionChanged);
    connect(m_changePool.get(), &ChangePoolController::regionChanged, this, &PcHomeController::regionChanged);
    connect(m_switchMode.get(), &SwitchModeController::regionChanged, this, &PcHomeController::regionChanged);
    connect(m_changeIp.get(), &ChangeIpController::regionChanged, this, &PcHomeController::regionChanged);
    connect(m_upgrade.get(), &UpgradeController::regionChanged, this, &PcHomeController::regionChanged);
    connect(m_monitorLog.get(), &MonitorLogController::regionChanged, this, &PcHomeController::regionChanged);
    connect(m_changePool.get(), &ChangePoolController::poolSettingsRequested, this, [this] {
        // Until the settings screen has its pool page, say where profiles are added.
        m_services.ui->showMessage(QStringLiteral("请先在设置中添加矿池"));
        emit poolSettingsRequested();
    });
    if (m_services.place) {
        connect(m_services.place, &PlaceService::placesChanged, this, &PcHomeController::onPlacesChanged);
        connect(m_services.place, &PlaceService::segmentsChanged, this, &PcHomeController::farmChanged);
        // The switch may be turned by another process on the same settings: the timer follows it where it runs.
        connect(m_services.place, &PlaceService::enableScanLoopChanged, this, [this](bool on) {
            if (!on)
                stopScanTimer();
            else if (m_scheduleJobs->holdsRunLock())
                startScanTimer();
        });
    }
    connect(m_scheduleJobs.get(), &ScheduleJobs::runLockTaken, this, [this] {
        runUnattendedWork();
        m_services.ui->showMessage(QStringLiteral("计划任务和自动扫描现在由本程序运行"));
    });
}

PcHomeController::~PcHomeController() {
    if (m_services.place && m_services.place->scheduleJobRunner() == m_scheduleJobs.get())
        m_services.place->setScheduleJobRunner(nullptr);
    if (ServiceRegistry::find<PcHomeController>() == this)
        ServiceRegistry::remove<PcHomeController>();
}

PcHomeController *PcHomeController::to() {
    return ServiceRegistry::find<PcHomeController>();
}

void PcHomeController::onInit() {
    // Log monitoring writes its daily folders below the working directory.
    m_columns->load();
    readTempUnit();
    if (m_services.place)
        m_shownPlaceId = m_services.place->currentPlaceId();
    m_console->removeLeftoverPages();
    QDir().mkpath(QDir::currentPath() + QStringLiteral("/Documents/machine_logs"));
    m_table->reload();
    m_table->countRecords();
    refreshLastCensus();
    m_autoScan->stopScanTimer();
    if (m_scheduleJobs->takeRunLock())
        runUnattendedWork();
    else
        m_services.ui->showMessage(
            UiText(QStringLiteral("计划任务和自动扫描由 @holder 运行"), {{"holder", m_scheduleJobs->runLockHolder()}}));
    emit regionChanged(ViewRegion::pcHome);
    notifyTable();
    emit regionChanged(ViewRegion::segmentButton);
}

void PcHomeController::onClose() {
    m_autoScan->stopScanTimer();
    if (m_services.place && m_services.place->scheduleJobRunner() == m_scheduleJobs.get())
        m_services.place->setScheduleJobRunner(nullptr);
    m_scheduleJobs->stopAllJobs();
    m_scheduleJobs->releaseRunLock();
    m_scan->cancel();
    m_changeIp->reset();
    m_runner->cancelAll();
    m_monitorLog->stopMonitorLog();
}

void PcHomeController::reScan() {
    if (!m_scan->isScanning()) {
        m_table->setSearchText(QString());
        m_table->clearSelection();
        emit regionChanged(ViewRegion::homeSearch);
        emit regionChanged(ViewRegion::segmentButton);
    }
    m_scan->reScan();
}

void PcHomeController::stopScan() {
    m_scan->stop();
}

QString PcHomeController::workInProgress() const {
    static const QLatin1String selectionSheets[] = {SheetId::changeIp,  SheetId::changePool,  SheetId::switchMode,
                                                    SheetId::upgrade,   SheetId::sendCommand, SheetId::monitorLog,
                                                    SheetId::inProgress};
    for (const QLatin1String sheetId : selectionSheets)
        if (m_services.ui->isSheetOpen(sheetId))
            return QStringLiteral("窗口 ") + sheetId;
    if (const int batches = m_runner->runningCount())
        return QStringLiteral("%1 个批量操作运行中").arg(batches);
    return QString();
}

void PcHomeController::onPlacesChanged() {
    emit farmChanged();
    // The table shows the current farm: another farm made current (on any screen or by the command line's
    // process) brings its machines, from page 1, with nothing of the last farm selected.
    const QString placeId = m_services.place->currentPlaceId();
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

void PcHomeController::onTableEmptied() {
    m_table->setPageIndex(1);
    m_table->reload();
    m_table->clearSelection();
    m_table->countRecords();
    notifyTable();
}

void PcHomeController::onScanEnded(int totalCount, const QString &error) {
    if (m_reloadPending)
        reloadFirstPageNow();
    m_table->countRecords(); // what is stored now and the search selects, whatever the workers found
    notifyTable();
    refreshLastCensus();
    if (!error.isEmpty())
        return;
    UiText census = ScanCensusText::summary(endedScanCensus());
    if (!m_scan->lastScanStopped())
        return m_services.ui->showMessage(census);
    // The stop comes first; the census below it counts only the addresses the scan heard.
    UiText message = ScanProgressText::stopped(totalCount);
    std::vector<UiText> missing = std::exchange(census.nextLines, {});
    message.addLine(std::move(census));
    for (UiText &line : missing)
        message.addLine(std::move(line));
    m_services.ui->showMessage(message);
}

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

void PcHomeController::reloadFirstPage() {
    if (m_reloadTimer.isActive()) {
        m_reloadPending = true;
        return;
    }
    reloadFirstPageNow();
    m_reloadTimer.start();
}

void PcHomeController::reloadFirstPageNow() {
    m_reloadPending = false;
    m_table->setPageIndex(1);
    m_table->reload();
    notifyTable();
}

bool PcHomeController::isScanning() const {
    return m_scan->isScanning();
}

void PcHomeController::runUnattendedWork() {
    m_autoScan->startScanTimer();
    if (m_services.place)
        m_services.place->setScheduleJobRunner(m_scheduleJobs.get());
}

void PcHomeController::startScanTimer() {
    // Another process on these settings runs the loop; a running timer keeps its rhythm.
    if (m_scheduleJobs->runsElsewhere() || m_autoScan->isActive())
        return;
    m_autoScan->startScanTimer();
}

void PcHomeController::stopScanTimer() {
    if (m_autoScan->isActive() || m_autoScan->isWaiting())
        m_autoScan->stopScanTimer();
}

void PcHomeController::changeRowsPerPage(std::optional<int> value) {
    if (!value)
        return;
    m_table->setRowsPerPage(*value);
    m_table->setPageIndex(1);
    m_table->reload();
    emit regionChanged(ViewRegion::pcHome);
    notifyTable();
}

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

void PcHomeController::refreshDataSource() {
    readTempUnit();
    m_table->clearSelection();
    m_table->reload();
    m_table->countRecords();
    emit regionChanged(ViewRegion::pcHome);
    notifyTable();
}

std::optional<MachineLogModel> PcHomeController::machineById(qint64 id) const {
    Logger::log(QStringLiteral("查询数据  %1").arg(id));
    try {
        return m_services.machineDao->selectById(id);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("查询数据失败: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QFuture<QString> PcHomeController::getNewMachineDetail(const MachineLogModel &record) {
    return m_detail->getNewMachineDetail(record);
}

QFuture<QString> PcHomeController::getNewMachineDetailAntminer(const MachineLogModel &record) {
    return m_detail->getNewMachineDetailAntminer(record);
}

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

void PcHomeController::onSegmentPressed(const QString &code) {
    std::optional<KeyValueModel> entry;
    for (const KeyValueModel &button : HiConstant::buttonListTxt())
        if (button.key == code)
            entry = button;
    const QString label = entry ? entry->value.toString() : QString();
    Logger::log(QStringLiteral("点击按钮: ") + code + QStringLiteral(", value: ") + label);
    if (!entry)
        return;
    static const QStringList simple{"1", "2", "3", "8", "10", "11", "13"};
    if (simple.contains(code)) {
        buildCommonCommandDialog(*entry);
    } else if (code == QLatin1String("4")) {
        buildChangeIpDialog();
    } else if (code == QLatin1String("5")) {
        openSheet(SheetId::switchMode);
    } else if (code == QLatin1String("6")) {
        openSheet(SheetId::sendCommand);
    } else if (code == QLatin1String("7")) {
        openSheet(SheetId::changePool);
    } else if (code == QLatin1String("9")) {
        openSheet(SheetId::upgrade);
    } else if (code == QLatin1String("14")) {
        exportSelection();
    } else if (code == QLatin1String("12")) {
        buildLogMonitorDialog();
    } else {
        // A code without an operation.
        Logger::log(QStringLiteral("该功能尚未开放: ") + label);
        m_services.ui->showMessage(UiText(label).addLine(UiText(QStringLiteral("该功能尚未开放"))));
    }
}

void PcHomeController::buildCommonCommandDialog(const KeyValueModel &entry) {
    m_simple->buildCommonCommandDialog(entry);
}

void PcHomeController::buildChangeIpDialog() {
    m_changeIp->buildChangeIpDialog();
    openSheet(SheetId::changeIp);
}

void PcHomeController::buildLogMonitorDialog() {
    openSheet(SheetId::monitorLog);
}

void PcHomeController::openSheet(const QString &sheetId) {
    m_sheetStack.removeAll(sheetId);
    m_sheetStack << sheetId;
    m_services.ui->openSheet(sheetId);
}

void PcHomeController::closeDialog() {
    Logger::log(QStringLiteral("关闭当前弹窗"));
    while (!m_sheetStack.isEmpty()) {
        const QString sheetId = m_sheetStack.takeLast();
        if (m_services.ui->isSheetOpen(sheetId)) {
            m_services.ui->closeSheet(sheetId);
            break;
        }
    }
    m_sendCommand->reset();
    m_changePool->reset();
    m_switchMode->reset();
    m_changeIp->reset();
    m_upgrade->reset();
    m_monitorLog->reset();
}

void PcHomeController::openDetail(qint64 id) {
    m_services.ui->closeSheet(SheetId::machineDetail);
    m_detailId = id;
    openSheet(SheetId::machineDetail);
}

void PcHomeController::logMenuChoice(qint64 id, const QString &value) {
    Logger::log(QStringLiteral("操作菜单: ID: %1 值: %2 ").arg(id).arg(value));
}

void PcHomeController::openMinerByGoogle(const QString &ip, const QString &cpu) {
    m_console->openMinerByGoogle(ip, cpu);
}

void PcHomeController::exportSelection() {
    m_export->exportSelection();
}

void PcHomeController::exportExcel(const QList<qint64> &selection, const QStringList &columnOrder,
                                   const QStringList &titles) {
    m_export->exportExcel(selection, columnOrder, titles);
}

void PcHomeController::exportLog(qint64 id) {
    m_export->exportLog(id);
}

void PcHomeController::pickDirectory(std::function<void(const QString &)> done) {
    m_export->pickDirectory(std::move(done));
}

void PcHomeController::readTempUnit() {
    m_table->setTempUnit(TemperatureUnit::stored());
}
