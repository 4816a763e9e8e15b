#pragma once

#include "model/machine_log_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

// The cells of one machine table row, without any widget: the raw value per column (what the grid sorts on),
// the text shown for it, the alert suffix of the address cell and the page sort.
//
// Temperature unit: the caller reads the "tempUnitKey" setting (HiCache getInt) and passes it in; absent or 1
// shows Celsius, 2 Fahrenheit. Reading it once per page keeps the settings store out of the per-cell path.
namespace MachineRowCells {

// One cell: (column key, raw value). A row holds one cell per key of the column order, in that order.
using Cell = std::pair<QString, QVariant>;
using Row = QList<Cell>;

enum class AlertKind { None, Pool, Temperature };

// The fields of a record the table reads: those the cells of every column are made from, the id, and what batch
// commands take from a selected row (ip, mask, gateway, cpu, machineType, dna, type). A page loads only these.
const QStringList &recordFields();

// A column key resolved once, so that building many cells of one column does not look the key up per cell.
struct Column {
    enum class Kind { Id, Sequence, Ip, Pool, Protocol, WorkMode, UpdateAt, MachineType, Temperature, Field, None };
    Kind kind = Kind::None;
    QString key;
    int field = -1; // the record field of Temperature and Field columns
};
Column column(const QString &key);

// Row number of a position (0-based) on a page (1-based): (page - 1) x rowsPerPage + position + 1.
qint64 rowNumber(int page, int rowsPerPage, int position);

// The raw value of one column for a record:
// - id, updateAt: integer (invalid QVariant when the record has none); sequence: rowNumber (integer);
// - ip: the address + "-pool" when execType holds "1", else + "-temp" when it holds "2";
// - pool: the URL of the first pool whose stratum-active flag is 1; protocol: "Yes" for "D", "No" for "S";
// - workmode: the work-mode name; temp, tmax, tavg, mtmax: converted to the unit; machineType: translated;
// - the other catalogue columns: the record field as it is; absent text fields and unknown keys: empty text.
QVariant cellValue(const MachineLogModel &record, const QString &key, qint64 rowNumber, std::optional<qint64> tempUnit);
QVariant cellValue(const MachineLogModel &record, const Column &column, qint64 rowNumber,
                   std::optional<qint64> tempUnit);

// Every cell of a record in the given column order.
Row buildDataGridRow(const MachineLogModel &record, const QStringList &columnOrder, qint64 rowNumber,
                     std::optional<qint64> tempUnit);

// The text a cell shows: elapsed as a duration, updateAt as local "yyyy-MM-dd HH:mm:ss" (empty without a time),
// every other value as its text.
QString displayText(const QString &key, const QVariant &value);

// The alerts of a record in words, for a column of their own where the table's address cell carries a suffix:
// "矿池告警" when execType holds "1", "温度告警" when it holds "2", both joined by ", " (translated); empty without.
QString alertText(const std::optional<QString> &execType);

// The address in an ip cell: the part before the first "-" (the alert suffix removed).
QString addressOf(const QString &ipCell);
// The alert an ip cell carries; a pool alert wins over a temperature alert.
AlertKind alertKindOf(const QString &ipCell);

// True for the columns that sort as text; ip sorts by address, every other column as a number.
bool isTextSortColumn(const QString &key);
// Ascending order of two raw values of a column: negative, zero or positive.
// - ip: by the four octets as one number; a value that is not four dot-separated integers of 0 to 255 sorts after
//   every valid address, and such values among themselves by text;
// - text columns (worker, ver, pool, protocol, workmode, type, bootby): by text;
// - every other column: as numbers, a value that does not parse counting as 0.
int compare(const QString &key, const QVariant &a, const QVariant &b);

// A raw value parsed once for sorting: comparing two keys of a column gives what compare() gives for their values.
struct SortKey {
    bool byText = false; // text columns, and addresses that are not valid (they sort after the valid ones)
    double number = 0;   // numeric columns, and valid addresses as one number
    QString text;
};
SortKey sortKey(const QString &key, const QVariant &value);
int compare(const SortKey &a, const SortKey &b);

// Sorts the rows of a page by their cell of one column (a row without it counts as holding an empty value);
// descending order reverses the comparison. Rows with equal values keep their order.
void performSorting(QList<Row> &rows, const QString &key, Qt::SortOrder order);

} // namespace MachineRowCells
