#pragma once

#include "model/pool_model.h"
#include "setting/setting_category_page.h"

#include <QFrame>

class PcSettingController;
class QToolButton;
class QVBoxLayout;
class SettingHeader;

// One pool profile on the Mining Pools page: its name, its fields with the password masked, and the edit, copy and
// delete icons.
class PoolProfileCard : public QFrame {
    Q_OBJECT

public:
    explicit PoolProfileCard(const PoolModel &profile, QWidget *parent = nullptr);

    QToolButton *editButton() const { return m_edit; }
    QToolButton *copyButton() const { return m_copy; }
    QToolButton *deleteButton() const { return m_delete; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_edit;
    QToolButton *m_copy;
    QToolButton *m_delete;
};

// "矿池设置": a card per pool profile, in list order.
class PoolSettingPage : public SettingCategoryPage {
    Q_OBJECT

public:
    explicit PoolSettingPage(PcSettingController &controller, QWidget *parent = nullptr);

    QString titleKey() const override;
    QString region() const override;
    void load() override;

    SettingHeader *header() const { return m_header; }
    const QList<PoolProfileCard *> &cards() const { return m_cards; }

private:
    PcSettingController &m_controller;
    SettingHeader *m_header;
    QVBoxLayout *m_cardList;
    QList<PoolProfileCard *> m_cards;
};
