#pragma once

#include <QString>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

// A list of rows to read and copy from, not to edit: no row numbers, whole rows selected, one line per row, the last
// column taking the width that is left.
namespace ReadOnlyList {

QTableWidget *create(int columns, const QString &objectName, QWidget *parent);
// A cell that shows its text as it is (a miner's text never becomes markup), with the whole text as its tooltip.
QTableWidgetItem *cell(const QString &text);

} // namespace ReadOnlyList
