/*
 * Paints each grid cell in layers: a background (the model's brush, or a highlight tint on ticked
 * rows), a faint line along its bottom edge, then either a tick box for the check column or the
 * style's normal item drawing, inset on both sides. sizeHint adds the same inset, so a column
 * sized from the hint leaves room for the text that paint draws. editorEvent swallows mouse
 * events, so a click never changes a tick through the delegate and reaches the view's click
 * signals instead.
 */
#include "home/machine_grid_delegate.h"

#include "home/machine_table_model.h"
#include "home/tick_box.h"

#include <QApplication>
#include <QPainter>

namespace {

// Falls back to the application style when the option names no widget.
QStyle *styleOf(const QStyleOptionViewItem &option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

bool rowTicked(const QModelIndex &index) {
    // Reads the tick from the row's check column whatever column is being painted, so every cell
    // of a ticked row gets the tint.
    return index.siblingAtColumn(MachineTableModel::checkColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

} // namespace

void MachineGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle *style = styleOf(opt);

    painter->save();
    const QBrush background = opt.backgroundBrush;
    if (background.style() != Qt::NoBrush) {
        painter->fillRect(opt.rect, background);
        // Alert colours are the same in both themes; dark text stays readable on them.
        opt.palette.setColor(QPalette::Text, Qt::black);
        opt.backgroundBrush = Qt::NoBrush;
    } else if (rowTicked(index)) {
        QColor tint = opt.palette.color(QPalette::Highlight);
        tint.setAlpha(40);
        painter->fillRect(opt.rect, tint);
    }
    QColor line = opt.palette.color(QPalette::Mid);
    line.setAlpha(90);
    painter->setPen(line);
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->restore();

    // Cleared so the style paints no selection highlight over the backgrounds drawn above.
    opt.state &= ~QStyle::State_Selected;
    if (index.column() == MachineTableModel::checkColumn) {
        // The same box as the header's select-all, so both read alike in either theme.
        drawTickBox(painter, opt.widget, opt.palette, opt.rect, opt.checkState);
        return;
    }
    // The text area loses the inset on each side: an 80-wide cell leaves 64 for text.
    opt.rect.adjust(inset, 0, -inset, 0);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

QSize MachineGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // Adds back the two insets paint removes, so a column of this width still fits its text.
    return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * inset, 0);
}

bool MachineGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // Returning false leaves mouse events unhandled here, so the base class never toggles a
        // tick on click; key and other events still go to it.
        return false;
    default:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}
