/*
 * Shared pieces of the compact pages, all following ThemeManager. The CompactStyle helpers read
 * the current scheme on every call, so callers reapply their results when the theme changes. The
 * widgets here repaint through their own ThemeManager::changed connections. RotatingToggle drives
 * a QVariantAnimation whose angle picks the icon and rotates it. The top bar, icon button and
 * divider paint from the live theme. addScrollingRows and clearRows set up and empty the row
 * columns that pages fill.
 */
#include "compact/compact_widgets.h"

#include "style/app_theme.h"
#include "style/icon_library.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace CompactStyle {

QColor iconColor() {
    return ThemeManager::instance().scheme().onSurfaceVariant;
}

QColor fieldNameColor() {
    return ThemeManager::instance().isDark() ? QColor(0x64, 0xb5, 0xf6) : QColor(0x15, 0x65, 0xc0);
}

QColor dividerColor() {
    return ThemeManager::instance().scheme().outlineVariant;
}

// The sheet is built from the scheme at call time, so it must be set again after a theme change.
// %1 is the outline colour and %2 the primary colour. A checked radio gets a solid primary dot up
// to 0.55 of its radius, fading to transparent by 0.65 so a ring gap shows inside the border.
QString choiceIndicatorSheet() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    const QString outline = scheme.onSurfaceVariant.name();
    const QString primary = scheme.primary.name();
    return QStringLiteral(
               "QRadioButton::indicator, QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid %1;"
               " background: transparent; }"
               "QRadioButton::indicator { border-radius: 10px; }"
               "QCheckBox::indicator { border-radius: 3px; }"
               "QRadioButton::indicator:checked { border-color: %2; background: qradialgradient(cx:0.5, cy:0.5,"
               " radius:0.5, fx:0.5, fy:0.5, stop:0 %2, stop:0.55 %2, stop:0.65 transparent); }"
               "QCheckBox::indicator:checked { border-color: %2; background: %2; }")
        .arg(outline, primary);
}

} // namespace CompactStyle

RotatingToggle::RotatingToggle(QString offIcon, QString onIcon, QWidget *parent)
    : QToolButton(parent), m_offIcon(std::move(offIcon)), m_onIcon(std::move(onIcon)),
      m_turn(new QVariantAnimation(this)) {
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    m_turn->setDuration(300);
    // Each animation step repaints the icon at the current angle.
    connect(m_turn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { paintIcon(value.toReal()); });
    connect(this, &QToolButton::clicked, this, [this] {
        m_on = !m_on;
        // Stopping first lets a second press mid-turn restart from the new start angle. Turning on
        // runs 0 to 180; turning off runs 180 to 0.
        m_turn->stop();
        // Forward when turned on, back when turned off; the icon changes half way.
        m_turn->setStartValue(m_on ? 0.0 : 180.0);
        m_turn->setEndValue(m_on ? 180.0 : 0.0);
        m_turn->start();
        // The new state is reported at once, not when the turn ends.
        emit switched(m_on);
    });
    // A theme change repaints at the resting angle of the current state.
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, [this] { paintIcon(m_on ? 180.0 : 0.0); });
    paintIcon(0.0);
}

// setOn() does not animate: it repaints straight at the resting angle, and an unchanged value does
// nothing.
void RotatingToggle::setOn(bool on) {
    if (on == m_on)
        return;
    m_on = on;
    m_turn->stop();
    paintIcon(m_on ? 180.0 : 0.0);
}

void RotatingToggle::paintIcon(qreal degrees) {
    // From 90 degrees on, the on icon is drawn; at 180 it sits turned upside down.
    const bool showOn = degrees >= 90.0;
    const QPixmap base =
        IconLibrary::pixmap(showOn ? m_onIcon : m_offIcon, 24, CompactStyle::iconColor(), devicePixelRatioF());
    // A null pixmap leaves the current icon as it was.
    if (base.isNull())
        return;
    QPixmap turned(base.size());
    // With the ratio copied, the painter works in logical pixels, so (12, 12) is the centre of the
    // 24-pixel icon.
    turned.setDevicePixelRatio(base.devicePixelRatio());
    // The transparent fill keeps the corners clear where the rotated image does not cover them.
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(12, 12);
    painter.translate(centre);
    painter.rotate(degrees);
    painter.translate(-centre);
    painter.drawPixmap(0, 0, base);
    painter.end();
    setIcon(QIcon(turned));
}

CompactTopBar::CompactTopBar(QWidget *parent, bool withBack) : QWidget(parent) {
    setFixedHeight(56);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(withBack ? 4 : 16, 0, 8, 0);
    layout->setSpacing(4);
    if (withBack) {
        QToolButton *back = compactIconButton(QStringLiteral("arrow_back"), this);
        back->setObjectName(QStringLiteral("backButton"));
        connect(back, &QToolButton::clicked, this, &CompactTopBar::backPressed);
        layout->addWidget(back);
    }
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("topBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPixelSize(20);
    m_title->setFont(font);
    layout->addWidget(m_title, 1);
    // Pages add their buttons to this trailing layout, after the title, which takes the free
    // width.
    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(0);
    layout->addLayout(m_trailing);
}

void CompactTopBar::setTitle(const QString &text) {
    m_title->setText(text);
}

QString CompactTopBar::title() const {
    return m_title->text();
}

void CompactTopBar::addTrailing(QWidget *widget) {
    m_trailing->addWidget(widget);
}

// The surface fill and the one-pixel bottom line are drawn on each paint, so they follow the
// theme.
void CompactTopBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    painter.fillRect(rect(), scheme.surface);
    painter.setPen(CompactStyle::dividerColor());
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

QToolButton *compactIconButton(const QString &icon, QWidget *parent, const QColor &color) {
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    const auto paint = [button, icon, color] {
        // An invalid colour means the theme's icon colour. The button is the connection context,
        // so the theme connection ends when the button is deleted.
        button->setIcon(IconLibrary::icon(icon, color.isValid() ? color : CompactStyle::iconColor()));
    };
    paint();
    QObject::connect(&ThemeManager::instance(), &ThemeManager::changed, button, paint);
    return button;
}

ShareDivider::ShareDivider(double share, QWidget *parent) : QWidget(parent), m_share(share) {
    setFixedHeight(1);
}

void ShareDivider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // With a width of 300 and a share of 0.9, the line is 270 pixels wide and starts at x = 15.
    const int lineWidth = qRound(width() * m_share);
    painter.fillRect((width() - lineWidth) / 2, 0, lineWidth, 1, CompactStyle::dividerColor());
}

QVBoxLayout *addScrollingRows(QWidget *owner, QBoxLayout *layout, int verticalMargin) {
    auto *scroll = new QScrollArea(owner);
    // Being resizable, the rows widget follows the viewport's width and only scrolls vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rows = new QWidget;
    auto *rowLayout = new QVBoxLayout(rows);
    rowLayout->setContentsMargins(0, verticalMargin, 0, verticalMargin);
    rowLayout->setSpacing(0);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    return rowLayout;
}

void clearRows(QLayout *rows) {
    // takeAt(0) is repeated until it returns null. Each widget is hidden at once, so it vanishes
    // before its deferred deletion, and the layout item itself is deleted directly.
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}
