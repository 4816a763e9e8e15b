/*
 * Runs the send-command sheet: sendCommand checks the typed text and the selection, has the runner
 * split the selected addresses into shards and starts one batch, whose pointer is kept in
 * m_batches. The runner's result and finish signals are filtered against m_batches, so replies of
 * other batches never reach the sheet. Replies collect in m_responses, one entry per address, and
 * m_sending stays true until the last tracked batch finishes or reset forgets them.
 */
#include "send_command_controller.h"

#include "controller/batch_command_runner.h"
#include "controller/batch_items.h"
#include "controller/machine_table_state.h"
#include "port/view_regions.h"

SendCommandController::SendCommandController(MachineTableState *table, BatchCommandRunner *runner, QObject *parent)
    : QObject(parent), m_table(table), m_runner(runner) {
    connect(m_runner, &BatchCommandRunner::resultsArrived, this,
            [this](MachineOperation *batch, const QList<MachineResult> &results) {
                if (m_batches.contains(batch))
                    parseCommandAndSave(results);
            });
    connect(m_runner, &BatchCommandRunner::batchFinished, this, [this](MachineOperation *batch) {
        // removeOne fails for a batch not started here or one dropped by reset; a list that is
        // still non-empty means another send is running, so of two overlapping batches only the
        // last to finish clears the sending state.
        if (!m_batches.removeOne(batch) || !m_batches.isEmpty())
            return;
        m_sending = false;
        emit sendingChanged(false);
        emit regionChanged(ViewRegion::sendCommandSheet);
    });
}

std::optional<QString> SendCommandController::commandError(const QString &text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("该字段为必填项");
    return std::nullopt;
}

QString SendCommandController::sendToText() const {
    QStringList addresses;
    // A row without an address adds an empty entry, so there is still one entry per selected row.
    for (const MachineLogModel &row : m_table->selectedMachines())
        addresses << row.ip.value_or(QString());
    return addresses.join(QStringLiteral(" , "));
}

MachineOperation *SendCommandController::sendCommand() {
    if (commandError(m_commandText) || m_table->selectedCount() == 0)
        return nullptr;
    const QList<QList<ScanIpModel>> shards = m_runner->shardsOf(BatchItems::addressesOf(m_table->selectedMachines()));
    MachineOperation *batch = multiCommandAction(shards);
    emit regionChanged(ViewRegion::sendCommandSheet);
    return batch;
}

MachineOperation *SendCommandController::multiCommandAction(const QList<QList<ScanIpModel>> &devicesList) {
    m_sending = true;
    emit sendingChanged(true);
    MachineOperation *batch = m_runner->multiCommandAction(devicesList, {m_commandText});
    m_batches << batch;
    return batch;
}

void SendCommandController::parseCommandAndSave(const QList<MachineResult> &results) {
    for (const MachineResult &result : results) {
        // A linear search by address keeps the order in which addresses first replied, which a
        // hash would lose.
        const auto known = std::find_if(m_responses.begin(), m_responses.end(),
                                        [&](const auto &pair) { return pair.first == result.key; });
        if (known != m_responses.end())
            known->second = result.value(); // a later reply replaces an earlier one, in its place
        else
            m_responses.append({result.key, result.value()});
    }
    emit regionChanged(ViewRegion::sendCommandSheet);
}

void SendCommandController::reset() {
    m_commandText.clear();
    m_responses.clear();
    m_batches.clear(); // replies of a batch still running no longer belong to the sheet
    // The sending state is cleared here because a forgotten batch's finish signal now fails the
    // membership check and will not clear it.
    if (m_sending) {
        m_sending = false;
        emit sendingChanged(false);
    }
}
