#include "pc_home_controller.h"

#include "app/logger.h"
#include "app/service_registry.h"
#include "app/settings_errors.h"
#include "app/temperature_unit.h"
#include "controller/ui_port.h"
#include "db/machine_log_dao.h"
#include "engine/auto_scan_timer.h"
#include "engine/machine_detail_refresh.h"
#include "engine/scan_coordinator.h"
#include "miner/hi_constant_commands.h"
#include "service/place_service.h"

#include <QDir>

PcHomeController::PcHomeController(Services services, QObject *parent)
    : QObject(parent), m_services(services), m_columns(std::make_unique<ColumnLayout>()),
      m_table(std::make_unique<MachineTableState>(services.machineDao,
                                                  [place = services.place] { return place->currentPlaceId(); })),
      m_scan(std::make_unique<ScanCoordinator>(services, m_table.get())),
      m_autoScan(std::make_unique<AutoScanTimer>(
          services.place, [this] { return isScanning(); }, [this] { reScan(); })),
      m_detail(std::make_unique<MachineDetailRefresh>(services.place, services.machineDao)) {
    connect(m_scan.get(), &ScanCoordinator::regionChanged, this, &PcHomeController::regionChanged);
    connect(m_detail.get(), &MachineDetailRefresh::stored, this, &PcHomeController::reloadAfterRefresh);
    connect(m_columns.get(), &ColumnLayout::storeFailed, this, [this](const QString &file) {
        m_services.ui->alert(QStringLiteral("注意"), UiText(SettingsWriteError::messageKey(), {{"file", file}}));
    });
}

PcHomeController::~PcHomeController() {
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
    QDir().mkpath(QDir::currentPath() + QStringLiteral("/Documents/machine_logs"));
    m_table->reload();
    m_table->countRecords();
    m_autoScan->stopScanTimer();
    m_autoScan->startScanTimer();
    emit regionChanged(QStringLiteral("pc_home"));
    notifyTable();
    emit regionChanged(QStringLiteral("segment_button"));
}

void PcHomeController::onClose() {
    m_autoScan->stopScanTimer();
    m_scan->cancel();
}

void PcHomeController::reScan() {
    m_scan->reScan();
}

bool PcHomeController::isScanning() const {
    return m_scan->isScanning();
}

void PcHomeController::startScanTimer() {
    m_autoScan->startScanTimer();
}

void PcHomeController::stopScanTimer() {
    m_autoScan->stopScanTimer();
}

void PcHomeController::changeRowsPerPage(std::optional<int> value) {
    if (!value)
        return;
    m_table->setRowsPerPage(*value);
    m_table->setPageIndex(1);
    m_table->reload();
    emit regionChanged(QStringLiteral("pc_home"));
    notifyTable();
}

void PcHomeController::onPageNavigationEnd(int index) {
    m_table->setPageIndex(index + 1);
    m_table->reload();
    emit regionChanged(QStringLiteral("pc_home"));
    notifyTable();
}

void PcHomeController::onSubmitted(const QString &text) {
    m_table->setSearchText(text);
    m_table->clearSelection();
    m_table->setPageIndex(1);
    m_table->reload();
    emit regionChanged(QStringLiteral("pc_home"));
    notifyTable();
}

void PcHomeController::refreshDataSource() {
    readTempUnit();
    m_table->clearSelection();
    m_table->reload();
    m_table->countRecords();
    emit regionChanged(QStringLiteral("pc_home"));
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
    emit regionChanged(QStringLiteral("machine_detail_sheet_page"));
    notifyTable();
}

void PcHomeController::notifyTable() {
    emit regionChanged(QStringLiteral("data_table"));
    emit regionChanged(QStringLiteral("data_pager"));
}

void PcHomeController::onChangeCustomColumns(const CustomColumnsModel &model) {
    m_columns->onChangeCustomColumns(model);
    emit regionChanged(QStringLiteral("pc_home"));
    emit regionChanged(QStringLiteral("custom_columns_dialog"));
    notifyTable();
}

void PcHomeController::reorderGridColumns(int from, std::optional<int> to) {
    m_columns->reorderGridColumns(from, to);
    emit regionChanged(QStringLiteral("pc_home"));
    notifyTable();
    emit regionChanged(QStringLiteral("segment_button"));
}

void PcHomeController::onSegmentPressed(const QString &code) {
    QString label;
    for (const KeyValueModel &button : HiConstant::buttonListTxt())
        if (button.key == code)
            label = button.value.toString();
    Logger::log(QStringLiteral("点击按钮: ") + code + QStringLiteral(", value: ") + label);
}

void PcHomeController::readTempUnit() {
    m_tempUnit = TemperatureUnit::stored();
    m_tempUnitLabel = TemperatureUnit::label(m_tempUnit);
}
