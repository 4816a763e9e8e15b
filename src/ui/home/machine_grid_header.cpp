/*
 * Gives the grid clickable, centred header sections with sort arrows, all movable except the
 * first. The tick column's section is painted normally first, then a tick box is drawn over it
 * from the model's header check state.
 */
#include "home/machine_grid_header.h"

#include "home/machine_table_model.h"
#include "home/tick_box.h"

#include <QPainter>

MachineGridHeader::MachineGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(true);
    setFirstSectionMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(true);
    setDefaultAlignment(Qt::AlignCenter);
}

void MachineGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    // Saving and restoring keeps the base painting's pen and brush changes away from the tick box
    // drawn after it.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != MachineTableModel::checkColumn || !model())
        return;

    const QVariant state = model()->headerData(logicalIndex, orientation(), Qt::CheckStateRole);
    drawTickBox(painter, this, palette(), rect, Qt::CheckState(state.toInt()));
}
