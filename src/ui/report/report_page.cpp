#include "report/report_page.h"

#include "report/report_chart_card.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr int kTopBarHeight = 56;
constexpr int kTitlePixelSize = 22;

// Holds the card at its aspect ratio: as wide as the page allows unless the height runs out first, at the top and
// centred across.
class AspectBox : public QWidget {
public:
    AspectBox(QWidget *child, double ratio, QWidget *parent) : QWidget(parent), m_child(child), m_ratio(ratio) {
        child->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        int cardWidth = width();
        int cardHeight = qRound(cardWidth / m_ratio);
        if (cardHeight > height()) {
            cardHeight = height();
            cardWidth = qRound(cardHeight * m_ratio);
        }
        m_child->setGeometry((width() - cardWidth) / 2, 0, cardWidth, cardHeight);
    }

private:
    QWidget *m_child;
    double m_ratio;
};

} // namespace

ReportPage::ReportPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("reportTopBar"));
    m_topBar->setFixedHeight(kTopBarHeight);
    m_topBar->setAttribute(Qt::WA_StyledBackground);
    // Elevation 4: a soft shadow under the bar.
    auto *shadow = new QGraphicsDropShadowEffect(m_topBar);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    m_topBar->setGraphicsEffect(shadow);
    auto *barLayout = new QHBoxLayout(m_topBar);
    barLayout->setContentsMargins(16, 0, 16, 0);
    m_title = new QLabel(m_topBar);
    m_title->setObjectName(QStringLiteral("reportTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(kTitlePixelSize);
    m_title->setFont(titleFont);
    barLayout->addWidget(m_title);
    barLayout->addStretch(1);
    layout->addWidget(m_topBar);

    m_chartCard = new ReportChartCard(this);
    layout->addWidget(new AspectBox(m_chartCard, ReportChartCard::aspectRatio, this), 1);

    retranslate();
    applyTheme();
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &ReportPage::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &ReportPage::applyTheme);
}

void ReportPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        emit shown();
}

QString ReportPage::titleText() const {
    return m_title->text();
}

void ReportPage::retranslate() {
    m_title->setText(tr_(QStringLiteral("报告")));
}

void ReportPage::applyTheme() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    // The bar in the inverse-primary colour, on-primary where a scheme has none. Inverse-primary is light in the
    // light theme and dark in the dark one, so on-surface reads on it in both. A style sheet rather than a palette,
    // which a theme change made while the page is hidden would put back to the last theme's.
    const QColor bar = scheme.inversePrimary.isValid() ? scheme.inversePrimary : scheme.onPrimary;
    m_topBar->setStyleSheet(QStringLiteral("QWidget#reportTopBar { background-color: %1; } QLabel { color: %2; }")
                                .arg(bar.name(), scheme.onSurface.name()));
}
