#pragma once

#include "model/machine_log_model.h"

#include <QObject>
#include <QPair>

class PcHomeController;
class UiPort;

// The narrow layout's machine detail: every field of one record, and "刷新", which asks the miner again through
// the home controller's refresh, as the desktop's detail sheet does (same commands, same parsing by family; farm,
// family, id and address kept), and reads the stored record back from it.
class MachineDetailViewModel : public QObject {
    Q_OBJECT
public:
    MachineDetailViewModel(const MachineLogModel &record, PcHomeController &home, UiPort *ui,
                           QObject *parent = nullptr);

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
    PcHomeController &m_home;
    UiPort *m_ui;
    bool m_refreshing = false;
    QString m_rawText;
};
