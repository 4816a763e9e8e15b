#pragma once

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

    // The messages of the form's fields, absent when the text is valid. The range is one address or a range in the
    // last number; the other fields (checked only while the manual settings are on) one address each.
    static std::optional<QString> segmentError(const QString &text);
    static std::optional<QString> addressError(const QString &text);
    std::optional<QString> maskError() const { return manualFieldError(m_mask); }
    std::optional<QString> gatewayError() const { return manualFieldError(m_gateway); }
    std::optional<QString> dns1Error() const { return manualFieldError(m_dns1); }
    std::optional<QString> dns2Error() const { return manualFieldError(m_dns2); }
    bool isFormValid() const;

    const QList<ChangeIpModel> &changeIpList() const { return m_rows; }
    const QString &segment() const { return m_segment; }
    const QString &mask() const { return m_mask; }
    const QString &gateway() const { return m_gateway; }
    const QString &dns1() const { return m_dns1; }
    const QString &dns2() const { return m_dns2; }
    void setSegment(const QString &text) { m_segment = text; }
    void setMask(const QString &text) { m_mask = text; }
    void setGateway(const QString &text) { m_gateway = text; }
    void setDns1(const QString &text) { m_dns1 = text; }
    void setDns2(const QString &text) { m_dns2 = text; }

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
    std::optional<QString> manualFieldError(const QString &text) const;
    QList<ChangeIpModel> rowsFromSelection() const;
    void saveItems(const QList<ScanIpModel> &items);
    void stopListeners();
    void onListenFinished(const MachineOperationOutcome &outcome);
    void notifyAll();

    HomeServices m_services;
    MachineTableState *m_table;
    BatchCommandRunner *m_runner;
    QList<ChangeIpModel> m_rows;
    QString m_segment;
    QString m_mask;
    QString m_gateway;
    QString m_dns1;
    QString m_dns2;
    bool m_useDefaultMachineGateway = false;
    bool m_isListening = false;
    MachineOperation *m_listen = nullptr; // the running listeners, owned by this controller
    LedListenStart m_listenStart;
    QString m_resolvConfPath;
    QString m_routeTablePath;
};
