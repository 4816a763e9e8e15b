#pragma once

#include "model/machine_log_model.h"

#include <QObject>
#include <QPair>

class MachineDetailRefresh;
class MachineLogDao;
class UiPort;

// The narrow layout's machine detail: every field of one record, and "刷新", which asks the miner again through
// the desktop's refresh (same commands, same parsing by family; farm, family, id and address kept).
class MachineDetailViewModel : public QObject {
    Q_OBJECT
public:
    MachineDetailViewModel(const MachineLogModel &record, MachineDetailRefresh *refresh, MachineLogDao *machineDao,
                           UiPort *ui, QObject *parent = nullptr);

    const MachineLogModel &record() const { return m_record; }
    // Field name and shown text, in the record's JSON order (updateAt as local time; absent shows nothing).
    QList<QPair<QString, QString>> fields() const;
    bool isRefreshing() const { return m_refreshing; }
    // The last raw reply, shown under the button.
    const QString &rawText() const { return m_rawText; }

    void refresh();
    // A tapped value shown whole in "内容".
    void showValue(const QString &value);

signals:
    void changed();

private:
    MachineLogModel m_record;
    MachineDetailRefresh *m_refresh;
    MachineLogDao *m_machineDao;
    UiPort *m_ui;
    bool m_refreshing = false;
    QString m_rawText;
};
