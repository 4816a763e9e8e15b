/*
 * Chooses between the desktop and compact layouts by the page's width, and shows the chosen one in
 * a single stacked layout. It checks on every resize and show. Each layout is built the first time
 * it is wanted, and only then are the page factories called, so a factory set after its layout
 * exists changes nothing.
 */
#include "shell/main_page.h"

#include "shell/pc_navigator_page.h"
#include "widgets/placeholder_page.h"

#include <QStackedLayout>

MainPage::Layout MainPage::layoutFor(int width) {
    // A window exactly at the threshold belongs to the desktop layout: no width is left without one.
    return width >= desktopMinimumWidth ? Layout::Desktop : Layout::Compact;
}

MainPage::MainPage(UiPort &ui, QWidget *parent) : QWidget(parent), m_ui(ui), m_stack(new QStackedLayout(this)) {
    m_stack->setContentsMargins(0, 0, 0, 0);
}

void MainPage::addLayoutPage(QWidget *page) {
    // Neither layout may hold the window above or below the threshold by its own size wishes.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_stack->addWidget(page);
}

void MainPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    chooseLayout();
}

void MainPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    chooseLayout();
}

// A layout is built only when it is first wanted. The early return means layoutChanged is emitted
// only on a real switch. Example: the first show at 800 goes from None to Desktop and emits;
// resizing to 700 emits nothing; resizing to 599 builds the compact layout and emits Compact.
void MainPage::chooseLayout() {
    const Layout wanted = layoutFor(width());
    if (wanted == m_current)
        return;
    if (wanted == Layout::Desktop && !m_desktop) {
        m_desktop = new PcNavigatorPage(m_ui, this);
        if (m_homeFactory)
            m_desktop->setHomePage(m_homeFactory());
        if (m_reportFactory)
            m_desktop->setReportPage(m_reportFactory());
        if (m_settingsFactory)
            m_desktop->setSettingsPage(m_settingsFactory());
        addLayoutPage(m_desktop);
    }
    if (wanted == Layout::Compact && !m_compact) {
        m_compact = m_compactFactory
                        ? m_compactFactory()
                        : new PlaceholderPage(QStringLiteral("紧凑布局"), QStringLiteral("加宽窗口以查看机器表"));
        addLayoutPage(m_compact);
    }
    m_stack->setCurrentWidget(wanted == Layout::Desktop ? static_cast<QWidget *>(m_desktop) : m_compact);
    m_current = wanted;
    emit layoutChanged(m_current);
}
