#include "home/tick_box.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

void drawTickBox(QPainter *painter, const QWidget *widget, const QPalette &palette, const QRect &cell,
                 Qt::CheckState state) {
    QStyle *style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton box;
    if (widget)
        box.initFrom(widget);
    box.palette = palette;
    // The style fills the box with the base colour and outlines it with a darker window colour, which is faint on
    // a light theme and vanishes on a dark one (the box then reads as a filled square): the outline is drawn from
    // the text colour instead.
    box.palette.setColor(QPalette::Window, palette.color(QPalette::Text));
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget);
    box.rect = QStyle::alignedRect(widget ? widget->layoutDirection() : Qt::LeftToRight, Qt::AlignCenter,
                                   QSize(side, side), cell);
    box.state = QStyle::State_Enabled;
    switch (state) {
    case Qt::Checked:
        box.state |= QStyle::State_On;
        break;
    case Qt::PartiallyChecked:
        box.state |= QStyle::State_NoChange;
        break;
    case Qt::Unchecked:
        box.state |= QStyle::State_Off;
        break;
    }
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}
