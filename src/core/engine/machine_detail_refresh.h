#pragma once

#include "model/machine_log_model.h"

#include <QFuture>
#include <QObject>
#include <functional>

class MachineLogDao;
class PlaceService;

// Queries one miner again and stores its record over the old row, exactly as the scan would
// build it. The exchanges run off the UI thread; parsing and storing continue on it.
class MachineDetailRefresh : public QObject {
    Q_OBJECT
public:
    MachineDetailRefresh(PlaceService *place, MachineLogDao *machineDao, QObject *parent = nullptr);

    // The refresh that fits the record's family. Each resolves to the raw stats reply, or the
    // empty text when the miner did not answer or its reply could not become a record.
    QFuture<QString> refresh(const MachineLogModel &record);
    QFuture<QString> getNewMachineDetail(const MachineLogModel &record);
    QFuture<QString> getNewMachineDetailAntminer(const MachineLogModel &record);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setPort(int port) { m_port = port; }

signals:
    // A refreshed record was stored; the table reloads the page on display.
    void stored(qint64 id);

private:
    // The replies to the commands in order (empty text for silence); a silent first command ends the asking.
    QFuture<QStringList> ask(const QString &ip, const QStringList &commands) const;
    // Runs `store` on this object's thread with the replies once they are in; the result is its text.
    QFuture<QString> onMainThread(const QFuture<QStringList> &replies,
                                  const std::function<QString(const QStringList &)> &store);
    // Alerts, store, log and tell the table; false when the record could not be stored.
    bool finish(MachineLogModel &record, const std::array<std::optional<QString>, 3> &users);

    PlaceService *m_place;
    MachineLogDao *m_machineDao;
    int m_timeoutMs = 5000;
    int m_port = 4028;
};
