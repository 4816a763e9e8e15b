/*
 * Builds the desktop layout from a navigation controller, a rail fed with the controller's
 * destinations, a one-pixel divider and a stack of three pages. The pages sit in home, report,
 * settings order, and each is a placeholder until it is replaced. The controller owns the
 * selection: rail clicks go to it. When it emits regionChanged for the navigator region,
 * showSelection copies its selected destination to the rail, the stack and the divider.
 */
#include "shell/pc_navigator_page.h"
#include "port/view_regions.h"

#include "app/service_registry.h"
#include "controller/pc_navigator_controller.h"
#include "shell/navigation_rail.h"
#include "style/app_theme.h"
#include "widgets/placeholder_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>

namespace {

// The thin line between the rail and the settings page.
class RailDivider : public QWidget {
public:
    explicit RailDivider(QWidget *parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QColor color = AppColors::navigationVerticalDividerColor(ThemeManager::instance().scheme());
        painter.fillRect(rect(), color);
    }
};

} // namespace

PcNavigatorPage::PcNavigatorPage(UiPort &ui, QWidget *parent)
    : QWidget(parent), m_controller(new PcNavigatorController(ui, this)) {
    // Registration replaces any controller registered before. The destructor removes the entry
    // only while it still points to this page's controller, so another page's controller,
    // registered later, stays in place.
    ServiceRegistry::put<PcNavigatorController>(m_controller);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_rail = new NavigationRail(m_controller->destinations(), this);
    layout->addWidget(m_rail);
    m_divider = new RailDivider(this);
    layout->addWidget(m_divider);

    m_pages = new QStackedWidget(this);
    // The stack positions 0, 1 and 2 are addressed through the controller's home, report and
    // settings destination constants in setPage. showSelection also uses the selected destination
    // as the stack index.
    m_pages->addWidget(new PlaceholderPage(QStringLiteral("主页"), QString(), m_pages));
    m_pages->addWidget(new PlaceholderPage(QStringLiteral("报告"), QString(), m_pages));
    m_pages->addWidget(new PlaceholderPage(QStringLiteral("设置"), QString(), m_pages));
    layout->addWidget(m_pages, 1);

    connect(m_rail, &NavigationRail::destinationChosen, m_controller, &PcNavigatorController::handleScreenChanged);
    connect(m_rail, &NavigationRail::shopPressed, m_controller, &PcNavigatorController::jumpToOrvaneHomePage);
    connect(m_rail, &NavigationRail::helpPressed, m_controller, &PcNavigatorController::jumpToAfterSalePage);
    connect(m_controller, &PcNavigatorController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::pcNavigator)
            showSelection();
    });
    showSelection();
}

PcNavigatorPage::~PcNavigatorPage() {
    if (ServiceRegistry::find<PcNavigatorController>() == m_controller)
        ServiceRegistry::remove<PcNavigatorController>();
}

void PcNavigatorPage::setHomePage(QWidget *page) {
    setPage(PcNavigatorController::homeDestination, page);
}

void PcNavigatorPage::setReportPage(QWidget *page) {
    setPage(PcNavigatorController::reportDestination, page);
}

void PcNavigatorPage::setSettingsPage(QWidget *page) {
    setPage(PcNavigatorController::settingsDestination, page);
}

// Inserting the new page at index pushes the old one to index + 1. Removing the old one then
// brings every other page back to its former position. A null page leaves the current page in
// place.
void PcNavigatorPage::setPage(int index, QWidget *page) {
    if (!page)
        return;
    QWidget *old = m_pages->widget(index);
    m_pages->insertWidget(index, page);
    if (old) {
        m_pages->removeWidget(old);
        old->deleteLater();
    }
    showSelection();
}

QWidget *PcNavigatorPage::currentPage() const {
    return m_pages->currentWidget();
}

void PcNavigatorPage::showSelection() {
    const int selected = m_controller->selectedDestination();
    m_rail->setSelectedIndex(selected);
    m_pages->setCurrentIndex(selected);
    // Only the home page sits beside the rail's panel; the other pages are set off by the line.
    m_divider->setVisible(selected != PcNavigatorController::homeDestination);
}
