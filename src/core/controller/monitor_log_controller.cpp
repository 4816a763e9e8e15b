/*
 * Holds the log-monitoring sheet's inputs, a cycle key picked from
 * HiConstant::monitoringCycleListTxt and a typed frequency, and starts the owned MonitorLogJob
 * from them. Save runs triggerMonitorLog, which checks the frequency, the selection and that no
 * job is running, then builds a MonitorLogModel with the current time and starts the job on the
 * selected rows. The job's monitoring and progress signals are forwarded as basicSetting updates,
 * and input changes as monitorLogSheet updates.
 */
#include "monitor_log_controller.h"

#include "app/logger.h"
#include "controller/batch_items.h"
#include "controller/machine_table_state.h"
#include "miner/hi_constant_commands.h"
#include "port/ui_port.h"
#include "port/view_regions.h"

#include <QRegularExpression>

namespace {

// A whole number in [low, high], or the message of the first check it fails.
std::optional<QString> wholeNumberError(const QString &text, int low, int high, const QString &rangeMessage) {
    // Surrounding spaces are ignored, so " 60 " is accepted as 60.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("该字段为必填项");
    // The first check accepts signed and decimal numbers, so "abc" fails here, while "1.5", "-3"
    // and "+10" pass and then fail the next check with the range message.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)$"));
    if (!number.match(trimmed).hasMatch())
        return QStringLiteral("请输入数字");
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    // A string of digits too long for qlonglong makes ok false and gets the range message. For
    // frequency, "0" and "3601" fail, and "3600" passes.
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!whole.match(trimmed).hasMatch() || !ok || value < low || value > high)
        return rangeMessage;
    return std::nullopt;
}

} // namespace

MonitorLogController::MonitorLogController(HomeServices services, MachineTableState *table, QObject *parent)
    : QObject(parent), m_services(services), m_table(table) {
    connect(&m_job, &MonitorLogJob::monitoringChanged, this, [this] { emit regionChanged(ViewRegion::basicSetting); });
    connect(&m_job, &MonitorLogJob::progressChanged, this, [this] { emit regionChanged(ViewRegion::basicSetting); });
}

// The list value is text converted to int. An unknown key returns 0.
int MonitorLogController::monitoringCycle() const {
    for (const KeyValueModel &entry : HiConstant::monitoringCycleListTxt())
        if (entry.key == m_cycleKey)
            return entry.value.toString().toInt();
    return 0;
}

// A key missing from the list is ignored, with no signal, so m_cycleKey always holds a key that
// was in the list when it was set.
void MonitorLogController::changeMonitoringCycle(const QString &key) {
    for (const KeyValueModel &entry : HiConstant::monitoringCycleListTxt()) {
        if (entry.key == key) {
            m_cycleKey = key;
            emit regionChanged(ViewRegion::monitorLogSheet);
            return;
        }
    }
}

std::optional<QString> MonitorLogController::frequencyError(const QString &text) {
    return wholeNumberError(text, 1, 3600, QStringLiteral("请输入1-3600之间的数字"));
}

std::optional<QString> MonitorLogController::cycleError(const QString &text) {
    return wholeNumberError(text, 50, 5000, QStringLiteral("请输入50-5000之间的数字"));
}

// The selection is logged before any check, so a refused Save still leaves its IP list in the log.
void MonitorLogController::triggerMonitorLog() {
    QStringList selection;
    for (const MachineLogModel &row : m_table->selectedMachines())
        selection << row.ip.value_or(QString());
    Logger::log(QStringLiteral("开启监控日志 multipleMap = [") + selection.join(QStringLiteral(", ")) +
                QLatin1Char(']'));
    // The failed frequency check shows nothing here; the field shows its own message.
    if (frequencyError(m_frequencyText))
        return; // the field shows its message
    if (m_table->selectedCount() == 0) {
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("请选择机器"));
        return;
    }
    if (isMonitoring()) {
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("已日志监控中"));
        return;
    }
    // A returned string is the folder path that could not be written, shown in the alert.
    if (const std::optional<QString> error = startMonitorLogCron(BatchItems::fromRows(m_table->selectedMachines()))) {
        m_services.ui->alert(QStringLiteral("错误"),
                             UiText(QStringLiteral("监控日志文件夹无法写入"), {{QStringLiteral("path"), *error}}));
        return;
    }
    m_services.ui->showMessage(QStringLiteral("监控日志已开启"), {}, {},
                               [] { Logger::log(QStringLiteral("SnackBar关闭了")); });
    m_services.ui->closeSheet(SheetId::monitorLog);
    // The job already has the model built from these inputs, so clearing them does not affect it.
    reset();
    emit regionChanged(ViewRegion::monitorLogSheet);
}

std::optional<QString> MonitorLogController::startMonitorLogCron(const QList<ScanIpModel> &items) {
    // The frequency is the trimmed field text as an int, the same trimming frequencyError uses.
    return startMonitorLogCron(items, monitoringCycle(), m_frequencyText.trimmed().toInt());
}

std::optional<QString> MonitorLogController::startMonitorLogCron(const QList<ScanIpModel> &items, int cycle,
                                                                 int frequencySeconds) {
    MonitorLogModel model;
    model.monitoringCycle = cycle;
    model.executionFrequency = frequencySeconds;
    model.selectedMachineIPs = items;
    // The start time is taken at the moment the job starts, not when the sheet was opened.
    model.startDate = QDateTime::currentDateTime();
    return m_job.start(model);
}

void MonitorLogController::stopMonitorLog() {
    m_job.stop();
}

// Returns to the same defaults as the member initializers: key "1" and an empty frequency.
void MonitorLogController::reset() {
    m_cycleKey = QStringLiteral("1");
    m_frequencyText.clear();
}
