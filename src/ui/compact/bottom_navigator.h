#pragma once

#include "model/machine_log_model.h"
#include "port/home_services.h"

#include <QWidget>

class CompactHomePage;
class CompactSettingPage;
class HomeViewModel;
class MainViewModel;
class PcHomeController;
class PcReportController;
class QStackedWidget;
class QToolButton;
class ReportPage;
class SettingViewModel;

// The compact layout (BottomNavigator): home, report and settings behind a bottom bar that shows only while the
// window is at least as tall as it is wide. The three pages stay alive; the machine detail, farm and segment pages
// open over them and close with their back arrow. Owns the layout's view models, thin adapters over the controllers
// the wide layout uses; the report page is the wide layout's, on the same report controller.
class BottomNavigator : public QWidget {
    Q_OBJECT
public:
    BottomNavigator(const HomeServices &services, PcHomeController &home, PcReportController &report,
                    QWidget *parent = nullptr);
    ~BottomNavigator() override;

    MainViewModel &mainViewModel() const { return *m_main; }
    HomeViewModel &homeViewModel() const { return *m_home; }
    SettingViewModel &settingViewModel() const { return *m_settings; }
    QWidget *navigationBar() const { return m_bar; }
    CompactHomePage *homePage() const { return m_homePage; }
    CompactSettingPage *settingPage() const { return m_settingPage; }
    ReportPage *reportPage() const { return m_reportPage; }
    // The page on top: a tab page, or an opened detail, farm or segment page.
    QWidget *currentPage() const;

    void openMachine(const MachineLogModel &record);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void push(QWidget *page);
    void pop();
    void showTab(int index);
    void redrawBar();

    HomeServices m_services;
    PcHomeController &m_controller;
    MainViewModel *m_main;
    HomeViewModel *m_home;
    SettingViewModel *m_settings;
    QStackedWidget *m_overlay; // the tabs at 0, opened pages above
    QWidget *m_tabsPane;
    QStackedWidget *m_tabs;
    CompactHomePage *m_homePage;
    ReportPage *m_reportPage;
    CompactSettingPage *m_settingPage;
    QWidget *m_bar;
    QList<QToolButton *> m_destinations;
};
