/*
 * Builds each machine table cell from a MachineLogModel through a Column resolved from its key.
 * cellValue switches on the column kind, and displayText turns that raw value into the shown text.
 * For sorting, each raw value is parsed once into a SortKey, and performSorting compares those
 * keys. The ip cell carries the record's alert as a suffix that addressOf and alertKindOf read
 * back, while alertText gives the same alerts in words where the address must stay plain.
 */
#include "machine_row_cells.h"

#include "app/hi_utils_conversions.h"
#include "app/translation_library.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <vector>

namespace MachineRowCells {

namespace {

QString text(const std::optional<QString> &field) {
    return field.value_or(QString());
}

QVariant integer(const std::optional<qint64> &field) {
    return field ? QVariant(*field) : QVariant();
}

// At most one suffix is added and '1' is tested first, so an execType of "12" gives only "-pool".
QString alertSuffix(const std::optional<QString> &execType) {
    if (!execType)
        return QString();
    if (execType->contains(QLatin1Char('1')))
        return QStringLiteral("-pool");
    if (execType->contains(QLatin1Char('2')))
        return QStringLiteral("-temp");
    return QString();
}

// Pools are tried in order 1 to 3, and the first whose flag equals 1 wins. If that pool has no
// URL, the cell is empty even when a later pool is also active.
QString activePoolUrl(const MachineLogModel &record) {
    const std::array<std::pair<const std::optional<qint64> *, const std::optional<QString> *>, 3> pools{{
        {&record.pool1StratumActive, &record.pool1Url},
        {&record.pool2StratumActive, &record.pool2Url},
        {&record.pool3StratumActive, &record.pool3Url},
    }};
    for (const auto &[active, url] : pools) {
        // An absent flag compares unequal to 1, so that pool is skipped.
        if (*active == 1)
            return text(*url);
    }
    return QString();
}

// Any other value, absent included, gives empty text.
QString protocolName(const std::optional<QString> &ipProtocol) {
    if (ipProtocol == QStringLiteral("D"))
        return QStringLiteral("Yes");
    if (ipProtocol == QStringLiteral("S"))
        return QStringLiteral("No");
    return QString();
}

// The four octets of an address as one number, or absent when it is not a dotted IPv4 address.
std::optional<qint64> addressKey(const QString &address) {
    const QStringList octets = address.split(QLatin1Char('.'));
    if (octets.size() != 4)
        return std::nullopt;
    qint64 key = 0;
    for (const QString &octet : octets) {
        bool ok = false;
        const int value = octet.toInt(&ok);
        // An empty octet, as in "1..2.3", fails toInt. The trimmed comparison also rejects an
        // octet with surrounding spaces.
        if (!ok || value < 0 || value > 255 || octet.trimmed() != octet)
            return std::nullopt;
        key = key * 256 + value;
    }
    return key;
}

// The value is read as trimmed text, so numbers stored as text and as numbers both parse. Anything
// unparsable, including an invalid QVariant, becomes 0 and sorts among the zeros.
double numberOf(const QVariant &value) {
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : 0.0;
}

// Linear search of the row's cells. A missing key gives an invalid QVariant, which sorts as 0 in
// numeric columns and as empty text otherwise.
QVariant cellOf(const Row &row, const QString &key) {
    for (const Cell &cell : row) {
        if (cell.first == key)
            return cell.second;
    }
    return QVariant();
}

} // namespace

// For example, page 3 at 500 rows and position 0 gives 2·500+0+1 = 1001. The product is taken in
// qint64, so a large page number does not overflow int.
qint64 rowNumber(int page, int rowsPerPage, int position) {
    return qint64(page - 1) * rowsPerPage + position + 1;
}

const QStringList &recordFields() {
    static const QStringList fields{"id",
                                    "placeId",
                                    "ip",
                                    "execType",
                                    "pool1StratumActive",
                                    "pool2StratumActive",
                                    "pool3StratumActive",
                                    "pool1Url",
                                    "pool2Url",
                                    "pool3Url",
                                    "ipProtocol",
                                    "workmode",
                                    "cpu",
                                    "worklevel",
                                    "updateAt",
                                    "machineType",
                                    "temp",
                                    "tmax",
                                    "tavg",
                                    "mtmax",
                                    "elapsed",
                                    "ghsspd",
                                    "ghsavg",
                                    "worker",
                                    "dna",
                                    "type",
                                    "status",
                                    "fanr",
                                    "fanstatus",
                                    "ps",
                                    "ver",
                                    "bootby",
                                    "mask",
                                    "gateway"};
    return fields;
}

Column column(const QString &key) {
    using Kind = Column::Kind;
    // Keys listed here take their kind from this table. The other known fields become Field, and
    // every other key becomes None, which cellValue turns into empty text.
    static const QHash<QString, Kind> special{{"id", Kind::Id},
                                              {"sequence", Kind::Sequence},
                                              {"ip", Kind::Ip},
                                              {"pool", Kind::Pool},
                                              {"protocol", Kind::Protocol},
                                              {"workmode", Kind::WorkMode},
                                              {"updateAt", Kind::UpdateAt},
                                              {"machineType", Kind::MachineType},
                                              {"temp", Kind::Temperature},
                                              {"tmax", Kind::Temperature},
                                              {"tavg", Kind::Temperature},
                                              {"mtmax", Kind::Temperature}};
    static const QStringList plainFields{"elapsed",   "ghsspd", "ghsavg", "worker", "dna", "type", "status", "fanr",
                                         "fanstatus", "ps",     "ver",    "bootby", "cpu", "mask", "gateway"};
    Column resolved;
    resolved.key = key;
    resolved.kind = special.value(key, plainFields.contains(key) ? Kind::Field : Kind::None);
    // Only these two kinds read the record by field index; the other kinds read named members
    // directly.
    if (resolved.kind == Kind::Temperature || resolved.kind == Kind::Field)
        resolved.field = MachineLogModel::fieldIndex(key);
    return resolved;
}

QVariant cellValue(const MachineLogModel &record, const QString &key, qint64 rowNumber,
                   std::optional<qint64> tempUnit) {
    return cellValue(record, column(key), rowNumber, tempUnit);
}

QVariant cellValue(const MachineLogModel &record, const Column &column, qint64 rowNumber,
                   std::optional<qint64> tempUnit) {
    using Kind = Column::Kind;
    switch (column.kind) {
    case Kind::Id:
        return integer(record.id);
    case Kind::Sequence:
        // The sequence comes from the caller's row number, not from the record.
        return rowNumber;
    case Kind::Ip:
        return text(record.ip) + alertSuffix(record.execType);
    case Kind::Pool:
        return activePoolUrl(record);
    case Kind::Protocol:
        return protocolName(record.ipProtocol);
    case Kind::WorkMode:
        return HiUtils::parseWorkMode(record.workmode, record.cpu, record.worklevel);
    case Kind::UpdateAt:
        return integer(record.updateAt);
    case Kind::MachineType:
        // The stored type string is the translation key.
        return record.machineType ? Translate::text(*record.machineType) : QString();
    case Kind::Temperature: {
        // An absent field is passed on as absent, not as empty text, so parseTemp can tell the two
        // apart.
        const QVariant value = record.value(column.field);
        return HiUtils::parseTemp(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt, tempUnit);
    }
    case Kind::Field:
        // An absent field gives an invalid QVariant, whose text is empty.
        return record.value(column.field).toString();
    case Kind::None:
        break;
    }
    return QString();
}

Row buildDataGridRow(const MachineLogModel &record, const QStringList &columnOrder, qint64 rowNumber,
                     std::optional<qint64> tempUnit) {
    Row row;
    row.reserve(columnOrder.size());
    // Each key goes through the string overload, which resolves its Column again for this cell.
    for (const QString &key : columnOrder)
        row.append({key, cellValue(record, key, rowNumber, tempUnit)});
    return row;
}

QString displayText(const QString &key, const QVariant &value) {
    if (key == QLatin1String("elapsed"))
        return HiUtils::formatDuration(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    if (key == QLatin1String("updateAt")) {
        bool ok = false;
        // The value is taken as milliseconds since the epoch; a value that is invalid or not an
        // integer shows as empty text.
        const qint64 milliseconds = value.toLongLong(&ok);
        return value.isValid() && ok ? HiUtils::formatTimestamp(milliseconds) : QString();
    }
    return value.toString();
}

QString alertText(const std::optional<QString> &execType) {
    if (!execType)
        return QString();
    // Unlike the ip suffix, both alerts can appear here, pool first: "12" gives both, joined.
    QStringList alerts;
    if (execType->contains(QLatin1Char('1')))
        alerts << Translate::text(QStringLiteral("矿池告警"));
    if (execType->contains(QLatin1Char('2')))
        alerts << Translate::text(QStringLiteral("温度告警"));
    return alerts.join(QStringLiteral(", "));
}

QString addressOf(const QString &ipCell) {
    // This yields the text before the first '-', or the whole cell when it has no '-'.
    return ipCell.section(QLatin1Char('-'), 0, 0);
}

AlertKind alertKindOf(const QString &ipCell) {
    const int dash = ipCell.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return AlertKind::None;
    // Only the text after the first '-' is searched, and "pool" is tested first, so a suffix
    // naming both reports Pool.
    const QString suffix = ipCell.mid(dash + 1);
    if (suffix.contains(QLatin1String("pool")))
        return AlertKind::Pool;
    if (suffix.contains(QLatin1String("temp")))
        return AlertKind::Temperature;
    return AlertKind::None;
}

bool isTextSortColumn(const QString &key) {
    static const QStringList textColumns{"worker", "ver", "pool", "protocol", "workmode", "type", "bootby"};
    return textColumns.contains(key);
}

int compare(const QString &key, const QVariant &a, const QVariant &b) {
    return compare(sortKey(key, a), sortKey(key, b));
}

SortKey sortKey(const QString &key, const QVariant &value) {
    SortKey sortKey;
    if (key == QLatin1String("ip")) {
        // By the four octets as one number; a value that is not an address sorts after the addresses, by text.
        const QString address = addressOf(value.toString());
        if (const std::optional<qint64> number = addressKey(address)) {
            sortKey.number = double(*number);
        } else {
            sortKey.byText = true;
            sortKey.text = address;
        }
    } else if (isTextSortColumn(key)) {
        sortKey.byText = true;
        sortKey.text = value.toString();
    } else {
        sortKey.number = numberOf(value);
    }
    return sortKey;
}

int compare(const SortKey &a, const SortKey &b) {
    // A text key sorts after a number key whatever their values. Within one column this only
    // happens for ip, where it places values that are not addresses after the valid ones.
    if (a.byText != b.byText)
        return a.byText ? 1 : -1;
    if (a.byText) {
        // QString::compare is case-sensitive and compares character code values, not locale order.
        // The result is clamped to -1, 0 or 1.
        const int order = a.text.compare(b.text);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
}

void performSorting(QList<Row> &rows, const QString &key, Qt::SortOrder order) {
    // Each row's key is parsed once, not once per comparison.
    std::vector<std::pair<SortKey, Row>> keyed;
    keyed.reserve(size_t(rows.size()));
    for (Row &row : rows) {
        SortKey rowKey = sortKey(key, cellOf(row, key));
        keyed.emplace_back(std::move(rowKey), std::move(row));
    }
    // Multiplying by -1 reverses unequal pairs only. Equal keys still compare as 0, so stable_sort
    // keeps their original order in both directions.
    const int direction = order == Qt::DescendingOrder ? -1 : 1;
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const auto &a, const auto &b) { return direction * compare(a.first, b.first) < 0; });
    // Rows are moved back into the same slots in sorted order; the list size never changes.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i] = std::move(keyed[size_t(i)].second);
}

} // namespace MachineRowCells
