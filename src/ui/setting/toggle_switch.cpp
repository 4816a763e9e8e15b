/*
 * Paints two theme-coloured checkable buttons. ToggleSwitch draws a rounded track with a knob; its
 * size comes from a 44 by 24 base times a scale. RoundCheck draws an outlined circle that becomes
 * a filled circle with a tick when checked. Its nextCheckState does nothing, so a click emits
 * clicked without changing the state, and the checked state is set from outside. Both repaint
 * whenever the theme manager reports a change.
 */
#include "setting/toggle_switch.h"

#include "style/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kTrackWidth = 44;
constexpr int kTrackHeight = 24;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent, qreal scale) : QAbstractButton(parent), m_scale(scale) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // qOverload<> selects the no-argument update() among QWidget's overloads.
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, qOverload<>(&QWidget::update));
}

QSize ToggleSwitch::sizeHint() const {
    // At a scale of 0.7, 44 × 0.7 = 30.8 and 24 × 0.7 = 16.8 round to a 31 by 17 hint.
    return {qRound(kTrackWidth * m_scale), qRound(kTrackHeight * m_scale)};
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = QSizeF(sizeHint());
    // The track keeps the hinted size and is centred when the widget is laid out larger.
    const QRectF track(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const qreal radius = track.height() / 2;
    QColor trackColor = isChecked() ? scheme.primary : scheme.surfaceVariant;
    // Only the track fades when disabled; the knob keeps its full colour.
    if (!isEnabled())
        trackColor.setAlphaF(0.38F);
    painter.setPen(isChecked() ? Qt::NoPen : QPen(scheme.outline, 1.5));
    painter.setBrush(trackColor);
    // The 0.75 inset is half the 1.5 outline pen, which keeps the stroke inside the widget.
    painter.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    // At scale 1 the knob is 24 − 6 = 18 px when on and 24 − 10 = 14 px when off. It is centred
    // one radius (12 px) in from the relevant end.
    const qreal knob = isChecked() ? track.height() - 6 * m_scale : track.height() - 10 * m_scale;
    const qreal centreX = isChecked() ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? scheme.onPrimary : scheme.outline);
    painter.drawEllipse(QPointF(centreX, track.center().y()), knob / 2, knob / 2);
}

RoundCheck::RoundCheck(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, qOverload<>(&QWidget::update));
}

void RoundCheck::nextCheckState() {
    // The controller says which farm is current; a press only asks for it.
}

void RoundCheck::paintEvent(QPaintEvent *) {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2 px inset gives a 20 px circle at the 24 by 24 hint and keeps the 1.6 outline from
    // being clipped.
    const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (!isChecked()) {
        painter.setPen(QPen(scheme.outline, 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primary);
    painter.drawEllipse(circle);
    QPainterPath tick;
    // The tick's three points are fractions of the circle, so the tick scales with whatever size
    // the widget is given.
    tick.moveTo(circle.left() + circle.width() * 0.27, circle.top() + circle.height() * 0.52);
    tick.lineTo(circle.left() + circle.width() * 0.44, circle.top() + circle.height() * 0.68);
    tick.lineTo(circle.left() + circle.width() * 0.74, circle.top() + circle.height() * 0.36);
    painter.setPen(QPen(scheme.onPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}
