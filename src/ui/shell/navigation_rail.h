#pragma once

#include "controller/pc_navigator_controller.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QToolButton;

// One destination of the rail: its icon over its label, with a pill behind the icon while selected.
class RailDestinationButton : public QAbstractButton {
    Q_OBJECT

public:
    RailDestinationButton(const PcDestination &destination, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QString labelKey() const { return m_destination.label; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    PcDestination m_destination;
    bool m_hovered = false;
};

// The left rail of the desktop layout: the destinations at the top, the shop and help buttons at the
// bottom. While the first destination is selected the rail sits on a rounded panel.
class NavigationRail : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumRailWidth = 90;

    explicit NavigationRail(const QList<PcDestination> &destinations, QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }

    QList<RailDestinationButton *> destinationButtons() const { return m_destinations; }
    QToolButton *shopButton() const { return m_shop; }
    QToolButton *helpButton() const { return m_help; }

signals:
    void destinationChosen(int index);
    void shopPressed();
    void helpPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();
    void refreshIcons();

    QList<RailDestinationButton *> m_destinations;
    QToolButton *m_shop;
    QToolButton *m_help;
    int m_selected = 0;
};
