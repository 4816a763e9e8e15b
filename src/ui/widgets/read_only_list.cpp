/*
 * Builds tables that are only for viewing. create sets up a QTableWidget with no editing,
 * whole-row selection, no wrapping and columns sized to their contents. cell makes items that are
 * enabled and selectable but carry no editable flag.
 */
#include "widgets/read_only_list.h"

#include <QHeaderView>
#include <QTableWidget>

namespace ReadOnlyList {

QTableWidget *create(int columns, const QString &objectName, QWidget *parent) {
    auto *list = new QTableWidget(0, columns, parent);
    list->setObjectName(objectName);
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setWordWrap(false);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->horizontalHeader()->setStretchLastSection(true);
    return list;
}

QTableWidgetItem *cell(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

} // namespace ReadOnlyList
