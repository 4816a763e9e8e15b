#pragma once

#include "model/machine_log_model.h"

#include <QFrame>

class QCheckBox;
class QLabel;

// One machine of the home's card list: the address with a chevron, a divider, then hash rate, temperature and fan
// speed. In multi-select mode a tick at the left. A click opens the machine, a right-click asks for the menu.
class MachineCard : public QFrame {
    Q_OBJECT
public:
    explicit MachineCard(const MachineLogModel &record, QWidget *parent = nullptr);

    qint64 recordId() const { return m_record.id.value_or(0); }
    const MachineLogModel &record() const { return m_record; }
    void setSelectable(bool selectable);
    void setTicked(bool ticked);
    bool isTicked() const;
    QCheckBox *tick() const { return m_tick; }

signals:
    void tickChanged(qint64 id, bool ticked);
    void opened(const MachineLogModel &record);
    void menuRequested(qint64 id, const QPoint &globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void retranslate();
    void applyTheme();

    MachineLogModel m_record;
    QCheckBox *m_tick;
    QLabel *m_ip;
    QLabel *m_chevron;
    QLabel *m_hashRate;
    QLabel *m_temperature;
    QLabel *m_fanSpeed;
    QWidget *m_divider;
};
