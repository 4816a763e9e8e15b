/*
 * Builds a column of an image, a bold title and a wrapped, dimmed message over a rounded panel
 * painted in the settings background colour. The stretch of 1 above and 2 below sets the column
 * above centre. Both texts are kept as keys and re-translated on every language change. A theme
 * change only repaints, since the panel colour is read from the scheme on each paint.
 */
#include "widgets/placeholder_page.h"

#include "style/app_theme.h"
#include "ui_resources.h"
#include "ui_text.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int kPanelRadius = 15;
constexpr int kImageWidth = 300;
} // namespace

PlaceholderPage::PlaceholderPage(const QString &titleKey, const QString &messageKey, QWidget *parent)
    : QWidget(parent), m_titleKey(titleKey), m_messageKey(messageKey) {
    initUiResources();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addStretch(1);

    m_image = new QLabel(this);
    m_image->setAlignment(Qt::AlignCenter);
    const QIcon image(QStringLiteral(":/images/empty_data.svg"));
    // The image is requested at 300 × 225, a 4:3 box, at the device pixel ratio so it stays sharp
    // on high-density screens.
    m_image->setPixmap(image.pixmap(QSize(kImageWidth, kImageWidth * 3 / 4), devicePixelRatioF()));
    layout->addWidget(m_image);

    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);

    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_message);
    layout->addStretch(2);

    retranslate();
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &PlaceholderPage::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, qOverload<>(&QWidget::update));
}

void PlaceholderPage::retranslate() {
    m_title->setText(tr_(m_titleKey));
    m_message->setText(tr_(m_messageKey));
    // An empty message key hides the message label so it leaves no gap under the title.
    m_message->setVisible(!m_messageKey.isEmpty());
}

void PlaceholderPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The panel is inset 8 px from every edge.
    panel.addRoundedRect(QRectF(rect()).adjusted(8, 8, -8, -8), kPanelRadius, kPanelRadius);
    painter.fillPath(panel, AppColors::settingPageMainBackgroundColor(ThemeManager::instance().scheme()));
}
