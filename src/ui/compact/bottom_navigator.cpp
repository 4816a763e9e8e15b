/*
 * Builds the compact layout as two nested stacks: m_overlay holds the tab pane at index 0 and
 * opened pages above it, and m_tabs inside that pane switches among the home, report and settings
 * pages. A bar button tap goes to MainViewModel::onBottomNavTap, whose selectedIndexChanged signal
 * drives showTab, and showTab switches m_tabs and redraws the bar. The home and settings pages ask
 * for detail, farm or segment pages; push stacks them on m_overlay, and pop removes the top one
 * and deletes it later. redrawBar rebuilds the bar's text, icons and colours on every language or
 * theme change.
 */
#include "compact/bottom_navigator.h"

#include "compact/compact_detail_page.h"
#include "compact/compact_home_page.h"
#include "compact/compact_setting_page.h"
#include "compact/compact_widgets.h"
#include "compact/place_config_page.h"
#include "compact/scan_network_config_page.h"
#include "controller/compact/home_view_model.h"
#include "controller/compact/machine_detail_view_model.h"
#include "controller/compact/main_view_model.h"
#include "controller/compact/setting_view_model.h"
#include "controller/pc_home_controller.h"
#include "report/pc_report_page.h"
#include "report/report_page.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One bar entry: a label that is passed through tr_, plus icon names for the unselected and
// selected states.
struct Destination {
    const char *label;
    const char *icon;
    const char *selectedIcon;
};

// The order must match the order in which pages are added to m_tabs and the button index; for
// example, index 1 is both the report button and the report page.
const Destination kDestinations[] = {
    {"主页", "home", "home_filled"},
    {"报告", "report", "report_filled"},
    {"设置", "settings", "settings_filled"},
};

} // namespace

BottomNavigator::BottomNavigator(const HomeServices &services, PcHomeController &home, PcReportController &report,
                                 QWidget *parent)
    : QWidget(parent), m_services(services), m_controller(home) {
    setObjectName(QStringLiteral("bottomNavigator"));
    // The view models are parented to the navigator, so they are deleted with it.
    m_main = new MainViewModel(this);
    m_home = new HomeViewModel(services, home, report, this);
    m_settings = new SettingViewModel(services, home, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_overlay = new QStackedWidget(this);
    layout->addWidget(m_overlay);

    m_tabsPane = new QWidget(m_overlay);
    auto *tabsLayout = new QVBoxLayout(m_tabsPane);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    tabsLayout->setSpacing(0);
    m_tabs = new QStackedWidget(m_tabsPane);
    m_homePage = new CompactHomePage(*m_home, m_tabs);
    // The report page gets no parent here; addWidget below puts it into m_tabs, which then owns
    // it.
    m_reportPage = createPcReportPage(report);
    m_settingPage = new CompactSettingPage(*m_settings, m_tabs);
    m_tabs->addWidget(m_homePage);
    m_tabs->addWidget(m_reportPage);
    m_tabs->addWidget(m_settingPage);
    tabsLayout->addWidget(m_tabs, 1);

    m_bar = new QWidget(m_tabsPane);
    m_bar->setObjectName(QStringLiteral("bottomNavigationBar"));
    m_bar->setFixedHeight(72);
    m_bar->setAttribute(Qt::WA_StyledBackground);
    auto *barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(8, 4, 8, 4);
    // There is one button per kDestinations entry. redrawBar indexes kDestinations by button
    // position, so this count must not exceed the array's three entries.
    for (int index = 0; index < 3; ++index) {
        auto *button = new QToolButton(m_bar);
        button->setObjectName(QStringLiteral("destination_%1").arg(index));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setCursor(Qt::PointingHandCursor);
        // index is captured by value so each button reports its own position. m_main is the
        // context object, so the connection ends when m_main is destroyed.
        connect(button, &QToolButton::clicked, m_main, [this, index] { m_main->onBottomNavTap(index); });
        barLayout->addWidget(button);
        m_destinations << button;
    }
    tabsLayout->addWidget(m_bar);
    m_overlay->addWidget(m_tabsPane);

    connect(m_main, &MainViewModel::selectedIndexChanged, this, &BottomNavigator::showTab);
    connect(m_homePage, &CompactHomePage::machineOpened, this, &BottomNavigator::openMachine);
    connect(m_settingPage, &CompactSettingPage::farmPageRequested, this, [this] {
        // Opened pages are created without a parent; push hands them to m_overlay.
        auto *page = new PlaceConfigPage(*m_settings);
        connect(page, &PlaceConfigPage::backPressed, this, &BottomNavigator::pop);
        push(page);
    });
    connect(m_settingPage, &CompactSettingPage::segmentPageRequested, this, [this] {
        auto *page = new ScanNetworkConfigPage(*m_settings);
        connect(page, &ScanNetworkConfigPage::backPressed, this, &BottomNavigator::pop);
        push(page);
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &BottomNavigator::redrawBar);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &BottomNavigator::redrawBar);

    m_home->doInit();
    // The loop above left the buttons without text, icons or colours; this first redraw gives them
    // all three.
    redrawBar();
}

BottomNavigator::~BottomNavigator() = default;

QWidget *BottomNavigator::currentPage() const {
    // Index 0 of the overlay is the tab pane itself, so in that case the visible tab page is
    // returned instead of the pane.
    return m_overlay->currentIndex() == 0 ? m_tabs->currentWidget() : m_overlay->currentWidget();
}

void BottomNavigator::openMachine(const MachineLogModel &record) {
    // The list holds the fields it shows; the detail shows the whole stored record.
    const MachineLogModel whole = record.id ? m_controller.machineById(*record.id).value_or(record) : record;
    auto *detail = new MachineDetailViewModel(whole, m_controller, m_services.ui);
    auto *page = new CompactDetailPage(detail);
    // The view model is parented to the page, so pop's deleteLater on the page also deletes the
    // view model.
    detail->setParent(page);
    connect(page, &CompactDetailPage::backPressed, this, &BottomNavigator::pop);
    push(page);
}

void BottomNavigator::push(QWidget *page) {
    m_overlay->addWidget(page);
    m_overlay->setCurrentWidget(page);
}

void BottomNavigator::pop() {
    // The tab pane at index 0 is never removed; a back press with no page opened does nothing.
    if (m_overlay->count() <= 1)
        return;
    QWidget *top = m_overlay->widget(m_overlay->count() - 1);
    m_overlay->removeWidget(top);
    top->deleteLater();
    // Shows whatever is now on top, which is the tab pane once the last opened page has closed.
    m_overlay->setCurrentIndex(m_overlay->count() - 1);
}

void BottomNavigator::showTab(int index) {
    m_tabs->setCurrentIndex(index);
    redrawBar();
}

void BottomNavigator::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Portrait only: a window wider than tall shows the pages without the bar.
    m_bar->setVisible(height() >= width());
}

void BottomNavigator::redrawBar() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    // The indicators for every page of the layout, opened ones too; the bar in the surface-variant colour.
    setStyleSheet(CompactStyle::choiceIndicatorSheet() +
                  QStringLiteral("QWidget#bottomNavigationBar { background: %1; }")
                      .arg(AppColors::surfaceVariant(scheme).name()));
    for (int index = 0; index < m_destinations.size(); ++index) {
        const Destination &destination = kDestinations[index];
        // Selection is read from m_main on each redraw, so every tab switch must redraw the bar,
        // as showTab does.
        const bool selected = index == m_main->selectedIndex();
        QToolButton *button = m_destinations[index];
        button->setText(tr_(QString::fromUtf8(destination.label)));
        button->setIcon(IconLibrary::icon(QString::fromLatin1(selected ? destination.selectedIcon : destination.icon),
                                          selected ? scheme.onSurface : CompactStyle::iconColor()));
        // The selected destination sits on an indicator in the inverse-primary colour.
        button->setStyleSheet(selected
                                  ? QStringLiteral("QToolButton { background: %1; border-radius: 16px; color: %2; }")
                                        .arg(scheme.inversePrimary.name(), scheme.onSurface.name())
                                  : QStringLiteral("QToolButton { color: %1; }").arg(scheme.onSurfaceVariant.name()));
    }
}
