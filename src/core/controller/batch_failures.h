#pragma once

#include "engine/machine_operation.h"
#include "port/ui_text.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The machines of a batch that failed or were skipped, each with why: what the summary's "Check" lists, what
// rigwell-cli prints, and what the operator exports to follow up machine by machine.
struct BatchFailure {
    QString ip;
    bool skipped = false;
    UiText reason;
};

namespace BatchFailures {

// The failed machines first, then the skipped ones, each in the order their results arrived.
QList<BatchFailure> fromOutcome(const MachineOperationOutcome &outcome);

// A CSV file: a header, then one row per machine (address, "failed" or "skipped", the reason in the active
// language). Reasons quote miners: a cell that a spreadsheet would take for a formula is written as text.
QByteArray toCsv(const QList<BatchFailure> &failures);

// The file name an export gets: failed_machines_ and the local time.
QString csvFileName(qint64 nowMs);

} // namespace BatchFailures
