#pragma once

#include <QStyledItemDelegate>

// Draws the machine grid's cells: the tick of column 0 centred in its cell, every other value centred with an
// 8-point inset, ticked rows tinted, and a line under each row (the grid has horizontal lines only). A tick changes
// by keyboard here; mouse clicks are the grid's to judge, so it can refuse them for a moment after a double-click.
class MachineGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int inset = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
