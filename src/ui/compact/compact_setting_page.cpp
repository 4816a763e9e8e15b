/*
 * Builds the compact settings page and keeps it in step with the SettingViewModel. The top bar
 * sits above a thin busy bar, then the offline and online radio buttons, then the offline rows: a
 * link row to the farm page and a block with the segment link and the scan button. User actions go
 * straight to the view model: a radio click calls changeUsageMode, the scan button calls
 * startScan, and the link rows emit this page's signals. The view model's regionChanged for the
 * current-place or place-radio region triggers redraw(). redraw() reads the mode, the current
 * place and the scanning state back and updates the widgets.
 */
#include "compact/compact_setting_page.h"

#include "compact/compact_widgets.h"
#include "controller/compact/setting_view_model.h"
#include "port/view_regions.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A row that opens another page: its text and a chevron; a click anywhere on it counts.
class LinkRow : public QWidget {
public:
    // The label is reparented into the row and set to plain text, so a place name is shown as text
    // and never read as markup.
    LinkRow(QLabel *text, std::function<void()> onClick, QWidget *parent)
        : QWidget(parent), m_onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(52);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 12, 0);
        text->setParent(this);
        text->setTextFormat(Qt::PlainText);
        row->addWidget(text, 1);
        m_chevron = new QLabel(this);
        row->addWidget(m_chevron);
        // The chevron is painted from the current theme at the widget's pixel ratio; the same
        // lambda runs again on each theme change, with this row as the connection context.
        const auto paint = [this] {
            m_chevron->setPixmap(IconLibrary::pixmap(QStringLiteral("chevron_right"), 20, CompactStyle::iconColor(),
                                                     devicePixelRatioF()));
        };
        paint();
        QObject::connect(&ThemeManager::instance(), &ThemeManager::changed, this, paint);
    }

protected:
    // The click only counts when the left button is released inside the row, so a press dragged
    // off the row and released elsewhere does nothing.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
    QLabel *m_chevron;
};

} // namespace

CompactSettingPage::CompactSettingPage(SettingViewModel &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("compactSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topBar = new CompactTopBar(this);
    layout->addWidget(m_topBar);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("scanProgress"));
    // A 0..0 range makes the bar a busy indicator with no percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    layout->addWidget(m_progress);

    m_modes = new QButtonGroup(this);
    m_offline = new QRadioButton(this);
    m_offline->setObjectName(QStringLiteral("offlineMode"));
    m_online = new QRadioButton(this);
    m_online->setObjectName(QStringLiteral("onlineMode"));
    // The ids 0 and 1 are what idClicked passes to changeUsageMode; redraw() treats 1 as online.
    m_modes->addButton(m_offline, 0);
    m_modes->addButton(m_online, 1);
    for (QRadioButton *radio : {m_offline, m_online}) {
        radio->setMinimumHeight(48);
        radio->setContentsMargins(16, 0, 16, 0);
        radio->setStyleSheet(QStringLiteral("QRadioButton { padding-left: 16px; spacing: 10px; }"));
        layout->addWidget(radio);
    }
    // idClicked fires only on user clicks, so redraw() calling setChecked does not send the mode
    // back to the view model.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int mode) { m_settings.changeUsageMode(mode); });

    m_offlineRows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_offlineRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new ShareDivider(0.9, m_offlineRows));
    // The label is created without a parent; LinkRow reparents it.
    m_placeText = new QLabel;
    m_placeText->setObjectName(QStringLiteral("currentPlaceText"));
    rows->addWidget(new LinkRow(
        m_placeText, [this] { emit farmPageRequested(); }, m_offlineRows));
    // The segment link, its dividers and the scan button share one holder, so redraw() can hide
    // them together when there is no current place.
    m_segmentRow = new QWidget(m_offlineRows);
    auto *segmentRows = new QVBoxLayout(m_segmentRow);
    segmentRows->setContentsMargins(0, 0, 0, 0);
    segmentRows->setSpacing(0);
    segmentRows->addWidget(new ShareDivider(0.9, m_segmentRow));
    m_segmentText = new QLabel;
    m_segmentText->setObjectName(QStringLiteral("segmentRowText"));
    segmentRows->addWidget(new LinkRow(
        m_segmentText, [this] { emit segmentPageRequested(); }, m_segmentRow));
    segmentRows->addWidget(new ShareDivider(0.9, m_segmentRow));
    m_scan = new QPushButton(m_segmentRow);
    m_scan->setObjectName(QStringLiteral("startScanButton"));
    m_scan->setMinimumHeight(40);
    auto *scanRow = new QHBoxLayout;
    scanRow->setContentsMargins(16, 16, 16, 0);
    scanRow->addWidget(m_scan);
    segmentRows->addLayout(scanRow);
    connect(m_scan, &QPushButton::clicked, &m_settings, &SettingViewModel::startScan);
    rows->addWidget(m_segmentRow);
    layout->addWidget(m_offlineRows);
    // The stretch keeps the rows at the top when the page is taller than its content.
    layout->addStretch(1);

    connect(&m_settings, &SettingViewModel::regionChanged, this, [this](const QString &region) {
        // Only these two regions change what redraw() shows; other regions are ignored here.
        if (region == ViewRegion::settingPageCurrentPlace || region == ViewRegion::selectPlaceRadio)
            redraw();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &CompactSettingPage::retranslate);
    // Besides setting the texts, retranslate() performs the first redraw.
    retranslate();
}

void CompactSettingPage::retranslate() {
    m_topBar->setTitle(tr_(QStringLiteral("设置")));
    m_offline->setText(tr_(QStringLiteral("离线模式")));
    m_online->setText(tr_(QStringLiteral("在线模式")));
    m_scan->setText(tr_(QStringLiteral("开始扫描")));
    redraw();
}

void CompactSettingPage::redraw() {
    // Mode 1 checks the online button and any other value checks the offline one, but the offline
    // rows show only for 0.
    const int mode = m_settings.usageModel();
    (mode == 1 ? m_online : m_offline)->setChecked(true);
    m_offlineRows->setVisible(mode == 0);
    const auto place = m_settings.currentPlace();
    // With no current place the row reads the place label, " : " and " - ".
    m_placeText->setText(tr_(QStringLiteral("当前场地")) + QStringLiteral(" : ") +
                         (place ? place->placeName : QStringLiteral(" - ")));
    m_segmentRow->setVisible(place.has_value());
    // The segment text is only rewritten when a place exists; while the row is hidden it keeps its
    // last text.
    if (place)
        m_segmentText->setText(tr_(QStringLiteral("扫描网段")) + QStringLiteral(" : ") + place->placeName);
    // The scan button and the busy bar reflect isScanning() as of this redraw.
    m_scan->setEnabled(!m_settings.isScanning());
    m_progress->setVisible(m_settings.isScanning());
}
