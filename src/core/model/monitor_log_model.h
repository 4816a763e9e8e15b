#pragma once

#include "model/scan_ip_model.h"

#include <QDateTime>
#include <QList>

// The running log-monitoring job; held in memory only, one at a time.
struct MonitorLogModel {
    int monitoringCycle = 0;    // how many times the job writes
    int executionFrequency = 0; // seconds between writes
    QList<ScanIpModel> selectedMachineIPs;
    QDateTime startDate;
};
