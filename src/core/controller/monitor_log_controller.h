#pragma once

#include "engine/monitor_log_job.h"
#include "port/home_services.h"

#include <QObject>
#include <optional>

class MachineTableState;

// The log-monitoring sheet and its job: the cycle and frequency the operator picks, their checks, starting the job
// on the selected machines, its progress for the settings screen and stopping it ("Stop Log").
class MonitorLogController : public QObject {
    Q_OBJECT
public:
    MonitorLogController(HomeServices services, MachineTableState *table, QObject *parent = nullptr);

    // The key of monitoringCycleListTxt chosen in the drop-down; "1" (50) until changed.
    const QString &monitoringCycleKey() const { return m_cycleKey; }
    const QString &frequencyText() const { return m_frequencyText; }
    // The number of writes of the chosen key (0 for an unknown key).
    int monitoringCycle() const;

    void changeMonitoringCycle(const QString &key);
    void setFrequencyText(const QString &text) { m_frequencyText = text; }

    // The field messages: absent when the text is a whole number of seconds from 1 to 3600 ("该字段为必填项",
    // "请输入数字", "请输入1-3600之间的数字").
    static std::optional<QString> frequencyError(const QString &text);
    // The same for a typed number of writes, 50 to 5000 ("请输入50-5000之间的数字").
    static std::optional<QString> cycleError(const QString &text);

    // Save on the sheet: the checks, then the job on the selected machines, the message bar and the sheet closed.
    void triggerMonitorLog();
    // Starts the job on `items` with the chosen cycle and the typed frequency; the error text when it did not
    // start (shown by triggerMonitorLog).
    std::optional<QString> startMonitorLogCron(const QList<ScanIpModel> &items);
    // The same with the numbers given (the command line).
    std::optional<QString> startMonitorLogCron(const QList<ScanIpModel> &items, int cycle, int frequencySeconds);
    // "Stop Log" of the settings screen: ends the job now.
    void stopMonitorLog();

    bool isMonitoring() const { return m_job.isMonitoring(); }
    double monitorProgress() const { return m_job.progress(); }
    MonitorLogJob &job() { return m_job; }

    // Empties the sheet's inputs (closing the sheet); a running job goes on.
    void reset();

signals:
    void regionChanged(const QString &regionId);

private:
    HomeServices m_services;
    MachineTableState *m_table;
    MonitorLogJob m_job;
    QString m_cycleKey = QStringLiteral("1");
    QString m_frequencyText;
};
