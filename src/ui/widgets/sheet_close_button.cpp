/*
 * Paints a 40 × 40 round button: a light fill, a translucent dark layer while hovered or pressed,
 * a highlight ring only when focus came by Tab or Backtab, and a 24 px cross from the icon library
 * centred on top. The enter, leave and focus handlers track hover and keyboard focus before
 * passing each event on to the base class.
 */
#include "widgets/sheet_close_button.h"

#include "style/icon_library.h"
#include "ui_text.h"

#include <QFocusEvent>
#include <QPainter>

namespace {
const QColor kFill(0xED, 0xED, 0xEE);
const QColor kPressed(0x20, 0x21, 0x25, 26); // #202125 at 10 %
constexpr int kIconSize = 24;
} // namespace

SheetCloseButton::SheetCloseButton(QWidget *parent) : QAbstractButton(parent) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // With TabFocus only, a click does not take focus, so clicking never shows the ring.
    setFocusPolicy(Qt::TabFocus);
    retranslate();
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &SheetCloseButton::retranslate);
}

void SheetCloseButton::retranslate() {
    // The accessible name and the tooltip use one translation key and are refreshed on every
    // language change.
    setAccessibleName(tr_(QStringLiteral("关闭")));
    setToolTip(tr_(QStringLiteral("关闭")));
}

void SheetCloseButton::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SheetCloseButton::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SheetCloseButton::focusInEvent(QFocusEvent *event) {
    // The ring marks keyboard navigation only, not the focus a sheet hands out when it opens.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SheetCloseButton::focusOutEvent(QFocusEvent *event) {
    // Clearing the flag means a later focus that does not come from Tab shows no ring.
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void SheetCloseButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFill);
    painter.drawEllipse(rect());
    if (isDown() || m_hovered) {
        painter.setBrush(kPressed);
        painter.drawEllipse(rect());
    }
    if (hasFocus() && m_keyboardFocus) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The ring is inset by 1 px so the 2 px pen stays inside the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const qreal ratio = devicePixelRatioF();
    const QPixmap cross = IconLibrary::pixmap(QStringLiteral("close"), kIconSize, Qt::black, ratio);
    // The cross is placed (40 − 24) / 2 = 8 px from the left and the top.
    painter.drawPixmap((width() - kIconSize) / 2, (height() - kIconSize) / 2, cross);
}
