/*
 * Draws the busy overlay as a child widget over its parent: a translucent mask over the whole
 * parent, a rounded box centred in it, and inside the box a spinning ring, a check mark or a cross
 * with an optional line of text under it. present sets what is drawn, and a 16 ms timer turns the
 * ring while the mark is Busy and the overlay is visible. An event filter on the parent keeps the
 * overlay sized to it and stacked above children added later. coverParent moves both the overlay
 * and that filter onto a new parent.
 */
#include "widgets/loading_overlay.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kIndicatorSize = 35;
constexpr qreal kIndicatorLineWidth = 2;
constexpr int kBoxRadius = 10;
constexpr int kBoxPadding = 20;
constexpr int kMinBoxWidth = 110;
const QColor kMaskColor(0, 0, 0, 153); // black at 60 %
const QColor kBoxColor(0, 0, 0, 179);  // black at 70 %
const QColor kForeground(255, 255, 255);
} // namespace

LoadingOverlay::LoadingOverlay(QWidget *parent) : QWidget(parent) {
    // The background is left unpainted, so the translucent fill in paintEvent lets the parent show
    // through.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_spin.setInterval(16);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // At 6 degrees per 16 ms tick a full turn takes 60 ticks, just under a second. Only the
        // box is repainted because the mask does not change.
        m_angle = (m_angle + 6) % 360;
        update(boxRect());
    });
    hide();
    coverParent(parent);
}

void LoadingOverlay::present(Mark mark, const QString &text) {
    m_mark = mark;
    m_text = text;
    // The spinner runs only for a visible Busy mark. A hidden overlay starts it later in
    // showEvent, and Success or Error draw a still mark.
    if (m_mark == Mark::Busy && isVisible())
        m_spin.start();
    else
        m_spin.stop();
    update();
}

void LoadingOverlay::coverParent(QWidget *parent) {
    // setParent hides the widget, so the earlier visibility is restored afterwards. The old
    // parent's filter is removed so its resizes no longer drive this overlay.
    if (parentWidget() != parent) {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        const bool wasVisible = isVisible();
        setParent(parent);
        if (wasVisible)
            show();
    }
    if (parent) {
        parent->installEventFilter(this);
        // Taking the parent's rect makes the overlay cover the parent's whole area at once, before
        // any resize arrives.
        setGeometry(parent->rect());
    }
    raise();
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // A child added to the parent later would stack above the overlay, so raising again keeps the
    // mask on top.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
        raise();
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The spinner starts here because present skips starting it while the overlay is hidden.
    if (m_mark == Mark::Busy)
        m_spin.start();
    // Keeps keyboard focus away from the widgets underneath.
    setFocus(Qt::OtherFocusReason);
}

void LoadingOverlay::hideEvent(QHideEvent *event) {
    // Stopping on hide keeps the timer from repainting a widget nobody sees.
    m_spin.stop();
    QWidget::hideEvent(event);
}

QRect LoadingOverlay::boxRect() const {
    const QFontMetrics metrics(font());
    const int textWidth = m_text.isEmpty() ? 0 : metrics.horizontalAdvance(m_text);
    // The box takes the text width plus padding, capped at the overlay width less 40 and never
    // below kMinBoxWidth. For example, text 300 wide in a 200-wide overlay gives qMin(340,
    // qMax(110, 160)) = 160, and the text is then elided to 144.
    const int width = qMax(kMinBoxWidth, qMin(textWidth + 2 * kBoxPadding, qMax(kMinBoxWidth, this->width() - 40)));
    // The height stacks padding, the indicator and, when there is text, one line plus a 12 px gap,
    // so with no text it is 20 + 20 + 35 = 75.
    const int height = kBoxPadding * 2 + kIndicatorSize + (m_text.isEmpty() ? 0 : metrics.height() + 12);
    QRect box(0, 0, width, height);
    box.moveCenter(rect().center());
    return box;
}

void LoadingOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kMaskColor);

    const QRect box = boxRect();
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, kBoxRadius, kBoxRadius);
    painter.fillPath(boxPath, kBoxColor);

    // The indicator is centred horizontally one padding below the box top, and the text sits 12 px
    // under it, matching the height that boxRect reserves.
    const QRectF indicator(box.center().x() - kIndicatorSize / 2.0, box.top() + kBoxPadding, kIndicatorSize,
                           kIndicatorSize);
    paintIndicator(painter, indicator);

    if (!m_text.isEmpty()) {
        painter.setPen(kForeground);
        const QRect textArea(box.left() + 8, qRound(indicator.bottom()) + 12, box.width() - 16,
                             QFontMetrics(font()).height());
        painter.drawText(textArea, Qt::AlignCenter,
                         QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, textArea.width()));
    }
}

void LoadingOverlay::paintIndicator(QPainter &painter, const QRectF &area) {
    QPen pen(kForeground, kIndicatorLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF ring =
        area.adjusted(kIndicatorLineWidth, kIndicatorLineWidth, -kIndicatorLineWidth, -kIndicatorLineWidth);
    switch (m_mark) {
    case Mark::Busy: {
        QColor track = kForeground;
        track.setAlpha(60);
        painter.setPen(QPen(track, kIndicatorLineWidth));
        painter.drawEllipse(ring);
        painter.setPen(pen);
        // Qt angles are in sixteenths of a degree. A 100-degree arc starting at -m_angle moves
        // clockwise as m_angle grows.
        painter.drawArc(ring, -m_angle * 16, 100 * 16);
        break;
    }
    case Mark::Success: {
        painter.drawEllipse(ring);
        QPainterPath check;
        // The check's three points are fractions of the ring's size, so the mark scales with
        // kIndicatorSize.
        check.moveTo(ring.left() + ring.width() * 0.27, ring.top() + ring.height() * 0.52);
        check.lineTo(ring.left() + ring.width() * 0.44, ring.top() + ring.height() * 0.68);
        check.lineTo(ring.left() + ring.width() * 0.74, ring.top() + ring.height() * 0.35);
        painter.drawPath(check);
        break;
    }
    case Mark::Error: {
        painter.drawEllipse(ring);
        // The cross spans the middle 36 % of the ring in each direction.
        const QRectF cross =
            ring.adjusted(ring.width() * 0.32, ring.height() * 0.32, -ring.width() * 0.32, -ring.height() * 0.32);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
        break;
    }
    }
}
