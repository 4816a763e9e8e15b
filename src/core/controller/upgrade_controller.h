#pragma once

#include "engine/machine_result.h"
#include "engine/upgrade_worker.h"
#include "port/home_services.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <optional>

class BatchCommandRunner;
class MachineOperation;
class MachineTableState;

// The firmware upgrade sheet: the loaded image cut into pieces, the run on the selected machines and each
// machine's progress and result. One run at a time: the Upgrade button stays disabled until it ends, so the same
// machines are never flashed twice at once.
class UpgradeController : public QObject {
    Q_OBJECT
public:
    UpgradeController(HomeServices services, MachineTableState *table, BatchCommandRunner *runner,
                      QObject *parent = nullptr);

    const QString &upgradeFileName() const { return m_fileName; }
    const QStringList &upgradeCommandList() const { return m_commands; }
    // Address and latest text, in the order the machines began.
    const QList<QPair<QString, QString>> &upgradeResponseMap() const { return m_responses; }
    // The selected addresses joined by " , ".
    QString sendToText() const;
    bool isUpgrading() const { return m_run != nullptr; }
    // The Upgrade button: pieces loaded and no run going.
    bool canUpgrade() const { return !m_commands.isEmpty() && !isUpgrading(); }

    // The file picker (".aup" and ".bmu"), then as uploadUpgrade with the overlay shown.
    void uploadFile();
    // A file dropped on the upload area: refused with "升级文件类型有误" unless it ends in .aup or .bmu, any case.
    void dragUploadFile(const QString &path, const QString &name);
    // Reads and cuts the image; false with an alert when the path is a folder, unreadable, empty or too large.
    bool uploadUpgrade(const QString &path, const QString &name);
    void removeUploadFile();
    // Asks, then upgrades the selected machines with at most three workers; the response pane is the report.
    void doUpgrade();
    // Starts the run without asking; null when nothing started.
    MachineOperation *multiUpgradeAction(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList);
    // A worker began a machine: `item` is the JSON text of its work item.
    void upgradeBegin(const QString &item);
    void parseUpgradeResult(const QList<MachineResult> &results);
    // Forgets the file, its pieces and the responses (closing the sheet); a run going on goes on.
    void reset();

    // The miners' web port (80) and the time-outs of the pieces and uploads; the tests use shorter ones.
    void setHttpPort(quint16 port) { m_httpPort = port; }
    void setTimeouts(const UpgradeTimeouts &timeouts) { m_timeouts = timeouts; }
    void setWebOptions(const WebClientOptions &options) { m_webOptions = options; }

signals:
    void regionChanged(const QString &regionId);
    void machineBegan(const QString &ip);
    void upgradeFinished();

private:
    // Loads with the overlay shown, as the picker and the drop do.
    void loadWithOverlay(const QString &path, const QString &name);
    void refused(const QString &messageKey, const QString &error);
    void setResponse(const QString &ip, const QString &text);
    void notifyFile();

    HomeServices m_services;
    MachineTableState *m_table;
    BatchCommandRunner *m_runner;
    QString m_fileName;
    QByteArray m_image;
    QStringList m_commands;
    QList<QPair<QString, QString>> m_responses;
    MachineOperation *m_run = nullptr;
    quint16 m_httpPort = 80;
    UpgradeTimeouts m_timeouts;
    WebClientOptions m_webOptions;
};
