#pragma once

#include "model/machine_log_model.h"
#include "model/scan_ip_model.h"

#include <QList>

// Work items of a batch from the selected rows of the machine table, in selection order.
namespace BatchItems {

constexpr int kApiPort = 4028;

// Address, port, target address (the machine's own), mask, gateway, cpu, machine family, dna and model; a cell
// without a value is empty text. Rows without an address are left out.
QList<ScanIpModel> fromRows(const QList<MachineLogModel> &rows);
// Address and port only (free commands).
QList<ScanIpModel> addressesOf(const QList<MachineLogModel> &rows);

} // namespace BatchItems
