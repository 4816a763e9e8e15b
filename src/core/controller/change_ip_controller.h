#pragma once

#include "controller/change_ip_form.h"
#include "engine/led_listener.h"
#include "model/change_ip_model.h"
#include "port/home_services.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class BatchCommandRunner;
class MachineOperation;
class MachineTableState;
struct MachineOperationOutcome;

// Change IP: the selected machines take new static addresses from a range. While listening, LED listeners poll the
// machines that have no number yet; the operator lights them one after the other at the rack, and each machine found
// lit gets the next number and the next address of the range. Save sends the DNS, static-address and reboot
// commands through the batch runner.
class ChangeIpController : public QObject {
    Q_OBJECT
public:
    ChangeIpController(HomeServices services, MachineTableState *table, BatchCommandRunner *runner,
                       QObject *parent = nullptr);
    ~ChangeIpController() override;

    // The inputs as typed (the sheet writes them) and their messages; the manual fields are checked only while the
    // manual settings are on.
    ChangeIpForm &form() { return m_form; }
    const ChangeIpForm &form() const { return m_form; }
    ChangeIpForm::Errors formErrors() const { return m_form.errors(m_useDefaultMachineGateway); }
    bool isFormValid() const;

    const QList<ChangeIpModel> &changeIpList() const { return m_rows; }

    bool useDefaultMachineGateway() const { return m_useDefaultMachineGateway; }
    void setUseDefaultMachineGateway(bool flag);
    bool isListening() const { return m_isListening; }
    // The listeners of the running session (none when not listening).
    int listenerCount() const;
    // Listening numbers two machines or more; a single row is readdressed by Save alone.
    bool showsListenButton() const { return m_rows.size() >= 2; }
    bool segmentEditable() const { return !m_isListening; }
    bool manualFieldsEditable() const { return m_useDefaultMachineGateway && !m_isListening; }

    // The grid from the selection, and the form from the computer's own settings (the caller opens the sheet).
    void buildChangeIpDialog();
    void fetchIPSettings();
    void fetchDNS();
    void changeIpListenStart();
    void multiWhilePingAction(const QList<QList<ScanIpModel>> &shards);
    void parseLedStatusResult(const QString &ip);
    void changeIpListenStop();
    void changeIpListenOver();
    void changeIpSave();
    // Closing the sheet: listening ends and every input, row and flag goes back to its start.
    void reset();

    // Where the computer's settings are read (tests use fixture files), and the listeners' request time-out.
    void setResolvConfPath(const QString &path) { m_resolvConfPath = path; }
    void setRouteTablePath(const QString &path) { m_routeTablePath = path; }
    void setListenStart(const LedListenStart &start) { m_listenStart = start; }

signals:
    void regionChanged(const QString &regionId);

private:
    QList<ChangeIpModel> rowsFromSelection() const;
    void saveItems(const QList<ScanIpModel> &items);
    void stopListeners();
    void onListenFinished(const MachineOperationOutcome &outcome);
    void notifyAll();

    HomeServices m_services;
    MachineTableState *m_table;
    BatchCommandRunner *m_runner;
    QList<ChangeIpModel> m_rows;
    ChangeIpForm m_form;
    bool m_useDefaultMachineGateway = false;
    bool m_isListening = false;
    MachineOperation *m_listen = nullptr; // the running listeners, owned by this controller
    LedListenStart m_listenStart;
    QString m_resolvConfPath;
    QString m_routeTablePath;
};
