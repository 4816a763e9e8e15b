#pragma once

#include "engine/machine_result.h"
#include "model/scan_ip_model.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <optional>

class BatchCommandRunner;
class MachineOperation;
class MachineTableState;

// The send-command sheet: a free command typed by the operator, sent to every selected machine, and each
// machine's latest reply.
class SendCommandController : public QObject {
    Q_OBJECT
public:
    SendCommandController(MachineTableState *table, BatchCommandRunner *runner, QObject *parent = nullptr);

    const QString &commandText() const { return m_commandText; }
    void setCommandText(const QString &text) { m_commandText = text; }
    // The message the command field shows, absent when the text can be sent.
    static std::optional<QString> commandError(const QString &text);
    // The selected addresses joined by " , ".
    QString sendToText() const;
    // Address and latest reply, in the order the addresses first replied.
    const QList<QPair<QString, QString>> &commandResponseMap() const { return m_responses; }
    bool isSending() const { return m_sending; }

    // Sends the typed command to the selected machines; does nothing when the text is empty or nothing is selected.
    // Returns the batch, or null when nothing was sent.
    MachineOperation *sendCommand();
    MachineOperation *multiCommandAction(const QList<QList<ScanIpModel>> &devicesList);
    void parseCommandAndSave(const QList<MachineResult> &results);
    // Empties the command, the replies and the send-to text (closing the sheet).
    void reset();

signals:
    void regionChanged(const QString &regionId);
    void sendingChanged(bool sending);

private:
    MachineTableState *m_table;
    BatchCommandRunner *m_runner;
    QString m_commandText;
    QList<QPair<QString, QString>> m_responses;
    QList<MachineOperation *> m_batches; // free-command batches still running
    bool m_sending = false;
};
