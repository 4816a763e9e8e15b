#include "report/report_chart_card.h"

#include "style/app_theme.h"
#include "ui_text.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kMargin = 8;
constexpr int kCornerRadius = 12;
constexpr int kHeadingPixelSize = 20;
constexpr int kSmallPixelSize = 12;
constexpr int kDotSize = 16;
// The sections are 50 thick around a hole of radius 40: the ring runs from 40 to 90, wide enough for the shares
// written on it.
constexpr double kHoleRadius = 40.0;
constexpr double kSectionRadius = 50.0;
constexpr double kHoleShare = kHoleRadius / (kHoleRadius + kSectionRadius); // of the ring's outer radius
constexpr int kAnimationMs = 150;
// The ring's diameter as a share of the chart, with room around it for a share written beside a section too small to
// hold it. (The chart measures the hole in the same way, so the hole's share is scaled with it.)
constexpr double kPieSize = 0.74;
constexpr double kLabelArmFactor = 0.08;

// Zero, low, middle, high.
const QColor kClassColors[HashRateReport::ClassCount] = {QColor(0xF4, 0x43, 0x36), QColor(0xFF, 0x98, 0x00),
                                                         QColor(0x4C, 0xAF, 0x50), QColor(0x21, 0x96, 0xF3)};

QFont pixelFont(const QFont &base, int pixelSize, bool bold = false) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A filled circle in a class colour.
class LegendDot : public QWidget {
public:
    LegendDot(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color) {
        setFixedSize(kDotSize, kDotSize);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

} // namespace

ReportChartCard::ReportChartCard(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportChartCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_content = new QWidget(this);
    outer->addWidget(m_content);

    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 10, 0, kMargin);
    layout->setSpacing(0);

    m_heading = new QLabel(m_content);
    m_heading->setObjectName(QStringLiteral("reportHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setFont(pixelFont(font(), kHeadingPixelSize));
    layout->addWidget(m_heading);
    layout->addSpacing(20);

    m_series = new QPieSeries();
    m_series->setHoleSize(kPieSize * kHoleShare);
    m_series->setPieSize(kPieSize);
    // 0 degrees is twelve o'clock: the first class starts at the top and the rest follow clockwise.
    m_series->setPieStartAngle(0);
    m_series->setPieEndAngle(360);
    m_chart = new QChart();
    m_chart->addSeries(m_series);
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setAnimationOptions(QChart::SeriesAnimations);
    m_chart->setAnimationDuration(kAnimationMs);
    m_chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
    m_chartView = new QChartView(m_chart, m_content);
    m_chartView->setObjectName(QStringLiteral("reportChart"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setFrameShape(QFrame::NoFrame);
    m_chartView->setStyleSheet(QStringLiteral("background: transparent"));
    m_chartView->setMinimumSize(120, 120);
    layout->addWidget(m_chartView, 1);

    auto *legend = new QVBoxLayout();
    legend->setContentsMargins(kMargin, kMargin, kMargin, 0);
    legend->setSpacing(3);
    for (int index = 0; index < HashRateReport::ClassCount; ++index) {
        auto *row = new QHBoxLayout();
        row->setSpacing(8);
        auto *dot = new LegendDot(kClassColors[index], m_content);
        auto *label = new QLabel(m_content);
        label->setObjectName(QStringLiteral("legendLabel%1").arg(index));
        label->setTextFormat(Qt::PlainText);
        label->setFont(pixelFont(font(), kSmallPixelSize));
        row->addWidget(dot);
        row->addWidget(label);
        row->addStretch(1);
        legend->addLayout(row);
        m_legendDots << dot;
        m_legendLabels << label;
    }
    layout->addLayout(legend);
    // Whether a share fits on its section depends on the ring's size.
    connect(m_chart, &QChart::plotAreaChanged, this, &ReportChartCard::placeLabels);

    retranslate();
    applyTheme();
    showReport();
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &ReportChartCard::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &ReportChartCard::applyTheme);
}

void ReportChartCard::setPowers(const QList<double> &powers) {
    m_report = HashRateReport::fromPowers(powers);
    showReport();
}

QStringList ReportChartCard::legendTexts() const {
    QStringList texts;
    for (const QLabel *label : m_legendLabels)
        texts << label->text();
    return texts;
}

QString ReportChartCard::headingText() const {
    return m_heading->text();
}

int ReportChartCard::heightForWidth(int width) const {
    return qRound(width / aspectRatio);
}

QSize ReportChartCard::sizeHint() const {
    return {360, heightForWidth(360)};
}

void ReportChartCard::retranslate() {
    m_heading->setText(tr_(QStringLiteral("算力分布")));
}

QColor ReportChartCard::textColor() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    return scheme.dark ? scheme.onSurface : QColor(Qt::black);
}

void ReportChartCard::applyTheme() {
    // A colour of their own in a style sheet, not a palette: a palette set on a label is put back to an earlier one
    // when the application's style sheet changes with the theme while the page is hidden, which left the light
    // theme's white card with the dark theme's pale text.
    const QString sheet = QStringLiteral("color: %1;").arg(textColor().name());
    m_heading->setStyleSheet(sheet);
    for (QLabel *label : std::as_const(m_legendLabels))
        label->setStyleSheet(sheet);
    placeLabels();
    update();
}

void ReportChartCard::placeLabels() {
    const QList<QPieSlice *> slices = m_series->slices();
    if (slices.size() != HashRateReport::ClassCount)
        return;
    const QRectF plot = m_chart->plotArea();
    const double outer = qMin(plot.width(), plot.height()) / 2 * kPieSize;
    for (int index = 0; index < HashRateReport::ClassCount; ++index) {
        QPieSlice *slice = slices.at(index);
        const HashRateReport::PowerClass &powerClass = m_report.classes.at(index);
        // Written across the section when the section's arc at the middle of the ring, and the ring itself, are
        // wider than the text; otherwise beside the section, in the card's text colour, so it reads whole.
        const int textWidth = QFontMetrics(slice->labelFont()).horizontalAdvance(powerClass.percentText) + 6;
        const double arc = 2 * M_PI * outer * (1 + kHoleShare) / 2 * powerClass.percent / 100;
        const bool inside = outer > 0 && arc >= textWidth && outer * (1 - kHoleShare) >= textWidth;
        slice->setLabelPosition(inside ? QPieSlice::LabelInsideHorizontal : QPieSlice::LabelOutside);
        slice->setLabelColor(inside ? QColor(Qt::white) : textColor());
        slice->setLabelArmLengthFactor(kLabelArmFactor);
    }
}

void ReportChartCard::showReport() {
    // Nothing at all without values, not an empty ring.
    m_content->setVisible(!m_report.isEmpty());
    if (m_report.isEmpty()) {
        m_series->clear();
        update();
        return;
    }
    const bool fresh = m_series->count() != HashRateReport::ClassCount;
    if (fresh) {
        m_series->clear();
        for (int index = 0; index < HashRateReport::ClassCount; ++index) {
            auto *slice = new QPieSlice();
            slice->setColor(kClassColors[index]);
            // A cosmetic pen of width 0 is one device pixel wide at any size: the hairline border.
            slice->setPen(QPen(QColor(Qt::black), 0));
            slice->setExplodeDistanceFactor(0);
            slice->setLabelFont(pixelFont(font(), kSmallPixelSize, true));
            m_series->append(slice);
        }
    }
    const QList<QPieSlice *> slices = m_series->slices();
    for (int index = 0; index < HashRateReport::ClassCount; ++index) {
        const HashRateReport::PowerClass &powerClass = m_report.classes.at(index);
        QPieSlice *slice = slices.at(index);
        slice->setValue(powerClass.percent);
        slice->setLabel(powerClass.percentText);
        // An empty class has no section to write on.
        slice->setLabelVisible(powerClass.count > 0);
        m_legendLabels.at(index)->setText(powerClass.legend);
    }
    placeLabels();
    update();
}

void ReportChartCard::paintEvent(QPaintEvent *) {
    if (m_report.isEmpty())
        return;
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cardRect = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // A low shadow lifts the card off a page of nearly the same colour.
    for (int step = 1; step <= 3; ++step) {
        QPainterPath shadow;
        shadow.addRoundedRect(cardRect.translated(0, step * 0.5).adjusted(-step * 0.5, 0, step * 0.5, step * 0.5),
                              kCornerRadius + step, kCornerRadius + step);
        painter.fillPath(shadow, QColor(0, 0, 0, scheme.dark ? 40 : 14));
    }
    QPainterPath card;
    card.addRoundedRect(cardRect, kCornerRadius, kCornerRadius);
    // White in the light theme; the dark theme's surface keeps the light text readable.
    painter.fillPath(card, scheme.dark ? scheme.surface : QColor(Qt::white));
    if (scheme.dark) {
        // The dark page has the surface colour too: an outline shows where the card ends.
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.drawPath(card);
    }
}
