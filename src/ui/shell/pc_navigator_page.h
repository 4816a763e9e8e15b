#pragma once

#include <QWidget>

class NavigationRail;
class PcNavigatorController;
class QStackedWidget;
class UiPort;

// The desktop layout: the navigation rail at the left and, beside it, the page of the chosen
// destination. All pages stay built while the other is shown, so their state survives switching.
// Until the real pages are plugged in, placeholders stand in for them.
class PcNavigatorPage : public QWidget {
    Q_OBJECT

public:
    // Creates the navigation controller and registers it for lookup while this page lives.
    explicit PcNavigatorPage(UiPort &ui, QWidget *parent = nullptr);
    ~PcNavigatorPage() override;

    // Replaces the page of a destination; the page takes ownership and the old page is deleted.
    void setHomePage(QWidget *page);
    void setReportPage(QWidget *page);
    void setSettingsPage(QWidget *page);

    PcNavigatorController &controller() const { return *m_controller; }
    NavigationRail *rail() const { return m_rail; }
    QWidget *currentPage() const;
    QWidget *verticalDivider() const { return m_divider; }

private:
    void setPage(int index, QWidget *page);
    void showSelection();

    PcNavigatorController *m_controller;
    NavigationRail *m_rail;
    QWidget *m_divider;
    QStackedWidget *m_pages;
};
