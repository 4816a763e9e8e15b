#pragma once

#include "model/key_value_model.h"

#include <QList>

// The option lists that select control commands in the machine table and its sheets.
// (machineTypeListTxt, scheduleActionListTxt and SCHEDULE_WEEK_LIST live in app/hi_constant.h.)
namespace HiConstant {

// The action buttons of the machine table in display order: button code → label key.
const QList<KeyValueModel> &buttonListTxt();
// How many times a log-monitoring job runs: code → count.
const QList<KeyValueModel> &monitoringCycleListTxt();
// Power level typed by the operator → work level of a Q905 board ("16": send no work-level command).
const QList<KeyValueModel> &powerLevelMappingListTxt();

} // namespace HiConstant
