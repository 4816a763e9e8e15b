/*
 * Builds the settings screen: a fixed-width category list at the left and, at the right, a stack
 * of the seven category pages inside a rounded panel that paintEvent draws. The controller holds
 * the selected index: a click reports the row to the controller, then showSelection() reads the
 * index back and moves the list and the stack together. onRegion routes the controller's
 * regionChanged either to the whole screen, to the selection or to the page whose region matches.
 * Language and theme changes reload every page.
 */
#include "setting/pc_setting_page.h"

#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/general_setting_page.h"
#include "setting/login_credentials_setting_page.h"
#include "setting/place_setting_page.h"
#include "setting/pool_setting_page.h"
#include "setting/scan_ip_setting_page.h"
#include "setting/schedule_setting_page.h"
#include "setting/warning_setting_page.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kListWidth = 190;
constexpr int kPanelInset = 24;

} // namespace

PcSettingPage::PcSettingPage(PcSettingController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("pcSettingPage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("settingCategories"));
    m_categories->setFixedWidth(kListWidth);
    m_categories->setFrameShape(QFrame::NoFrame);
    m_categories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categories->setFocusPolicy(Qt::NoFocus);
    // The items start blank; retranslate() gives item i the title of page i, so the controller's
    // category list and m_pages must agree in order.
    for (int i = 0; i < PcSettingController::categoryList().size(); ++i)
        m_categories->addItem(QString());
    layout->addWidget(m_categories);

    // In the category order: 0 General … 6 Login Credentials.
    m_pages = {new GeneralSettingPage(controller),         new PlaceSettingPage(controller),
               new ScanIpSettingPage(controller),          new PoolSettingPage(controller),
               new WarningSettingPage(controller),         new ScheduleSettingPage(controller),
               new LoginCredentialsSettingPage(controller)};
    m_panel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(kPanelInset, kPanelInset, kPanelInset, kPanelInset);
    m_stack = new QStackedWidget(m_panel);
    // Each page's stack index equals its category index, which showSelection() relies on when it
    // gives the list row and the stack page the same number.
    for (SettingCategoryPage *page : std::as_const(m_pages))
        m_stack->addWidget(page);
    panelLayout->addWidget(m_stack);
    layout->addWidget(m_panel, 1);

    connect(m_categories, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The row goes to the controller first, and the stack only follows the index the
        // controller then reports.
        m_controller.onCategoryTap(m_categories->row(item));
        showSelection();
    });
    connect(&controller, &PcSettingController::regionChanged, this, &PcSettingPage::onRegion);
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &PcSettingPage::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, [this] {
        applyStyle();
        loadAll(); // icons are drawn in the theme's colours
    });
    applyStyle();
    retranslate();
}

SettingCategoryPage *PcSettingPage::currentPage() const {
    return qobject_cast<SettingCategoryPage *>(m_stack->currentWidget());
}

void PcSettingPage::onRegion(const QString &region) {
    // A pcSetting region redraws everything: texts, pages and selection. A leftNav region only
    // resyncs the selection. Any other region reloads just the pages answering to it, which may be
    // none.
    if (region == ViewRegion::pcSetting) {
        retranslate();
        return;
    }
    if (region == ViewRegion::leftNav) {
        showSelection();
        return;
    }
    for (SettingCategoryPage *page : std::as_const(m_pages))
        if (page->region() == region)
            page->load();
}

void PcSettingPage::showSelection() {
    const int index = m_controller.selectedCategoryIndex();
    {
        // The signals are blocked so that setting the row from the controller's index emits no
        // selection signals from the list.
        const QSignalBlocker quiet(m_categories);
        m_categories->setCurrentRow(index);
    }
    m_stack->setCurrentIndex(index);
}

void PcSettingPage::retranslate() {
    for (int i = 0; i < m_pages.size(); ++i)
        if (QListWidgetItem *item = m_categories->item(i))
            item->setText(tr_(m_pages[i]->titleKey()));
    loadAll();
    showSelection();
}

void PcSettingPage::loadAll() {
    for (SettingCategoryPage *page : std::as_const(m_pages))
        page->load();
}

void PcSettingPage::applyStyle() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    QColor hover = scheme.primary;
    // HexArgb below keeps this 0.08 alpha in the stylesheet, so the hover shows as a faint tint of
    // the primary colour.
    hover.setAlphaF(0.08F);
    m_categories->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; outline: none; }"
                       "QListWidget::item { padding: 10px 14px; margin: 2px 0; border-radius: 8px; color: %1; }"
                       "QListWidget::item:hover { background: %2; }"
                       "QListWidget::item:selected { background: %3; color: %4; font-weight: bold; }")
            .arg(scheme.onSurface.name(), hover.name(QColor::HexArgb), scheme.secondaryContainer.name(),
                 scheme.onPrimaryContainer.name()));
    update();
}

void PcSettingPage::paintEvent(QPaintEvent *) {
    // The category's page sits in a rounded panel of the settings background colour.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The panel's geometry is in this widget's coordinates, so the rounded fill sits right behind
    // the stack and its 24-pixel inset.
    path.addRoundedRect(QRectF(m_panel->geometry()), 15, 15);
    painter.fillPath(path, AppColors::settingPageMainBackgroundColor(ThemeManager::instance().scheme()));
}
