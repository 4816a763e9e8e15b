#pragma once

#include "model/pool_model.h"

#include <QFrame>
#include <QList>
#include <QWidget>

class ChangePoolController;
class PcHomeController;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// One pool profile as a card: its name, worker, three pools and the password masked. The selected card has a
// 1.5 px border in the secondary colour, the others a hairline one. Pool texts are the operator's, shown plain.
class PoolCard : public QFrame {
    Q_OBJECT
public:
    static constexpr qreal selectedBorderWidth = 1.5;

    explicit PoolCard(const PoolModel &profile, QWidget *parent = nullptr);

    const PoolModel &profile() const { return m_profile; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The border as painted: 0 is a hairline.
    qreal borderWidth() const { return m_selected ? selectedBorderWidth : 0; }
    QColor borderColor() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PoolModel m_profile;
    bool m_selected = false;
};

// The content of the change-pool sheet: how the worker name is formed, one card per pool profile of the farm,
// and the button that changes the selected machines' pools (or leads to adding a profile when there is none).
class ChangePoolSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr char titleKey[] = "矿池设置";

    explicit ChangePoolSheet(PcHomeController &controller, QWidget *parent = nullptr);

    // The parts an operator works with (tests).
    QRadioButton *workerWithAddress() const { return m_workerWithAddress; }
    QRadioButton *workerAlone() const { return m_workerAlone; }
    const QList<PoolCard *> &cards() const { return m_cards; }
    QPushButton *saveButton() const { return m_save; }

private:
    void redraw();
    void rebuildCards(const QList<PoolModel> &pools);
    void retranslate();

    ChangePoolController &m_controller;
    QLabel *m_workFormatLabel;
    QRadioButton *m_workerWithAddress;
    QRadioButton *m_workerAlone;
    QButtonGroup *m_workTypes;
    QVBoxLayout *m_cardList;
    QList<PoolCard *> m_cards;
    QList<PoolModel> m_shownPools;
    QPushButton *m_save;
};
