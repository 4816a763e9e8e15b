#include "machine_row_cells.h"

#include "app/hi_utils_conversions.h"
#include "app/translation_library.h"

#include <algorithm>
#include <array>

namespace MachineRowCells {

namespace {

QString text(const std::optional<QString> &field) {
    return field.value_or(QString());
}

std::optional<QString> optionalField(const MachineLogModel &record, const QString &name) {
    const QVariant value = record.value(name);
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QVariant integer(const std::optional<qint64> &field) {
    return field ? QVariant(*field) : QVariant();
}

QString alertSuffix(const std::optional<QString> &execType) {
    if (!execType)
        return QString();
    if (execType->contains(QLatin1Char('1')))
        return QStringLiteral("-pool");
    if (execType->contains(QLatin1Char('2')))
        return QStringLiteral("-temp");
    return QString();
}

QString activePoolUrl(const MachineLogModel &record) {
    const std::array<std::pair<const std::optional<qint64> *, const std::optional<QString> *>, 3> pools{{
        {&record.pool1StratumActive, &record.pool1Url},
        {&record.pool2StratumActive, &record.pool2Url},
        {&record.pool3StratumActive, &record.pool3Url},
    }};
    for (const auto &[active, url] : pools) {
        if (*active == 1)
            return text(*url);
    }
    return QString();
}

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
        if (!ok || value < 0 || value > 255 || octet.trimmed() != octet)
            return std::nullopt;
        key = key * 256 + value;
    }
    return key;
}

int compareAddresses(const QString &a, const QString &b) {
    const QString addressA = addressOf(a);
    const QString addressB = addressOf(b);
    const auto keyA = addressKey(addressA);
    const auto keyB = addressKey(addressB);
    if (keyA && keyB)
        return *keyA < *keyB ? -1 : (*keyA > *keyB ? 1 : 0);
    if (keyA || keyB)
        return keyA ? -1 : 1;
    return addressA.compare(addressB);
}

double numberOf(const QVariant &value) {
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : 0.0;
}

QVariant cellOf(const Row &row, const QString &key) {
    for (const Cell &cell : row) {
        if (cell.first == key)
            return cell.second;
    }
    return QVariant();
}

} // namespace

qint64 rowNumber(int page, int rowsPerPage, int position) {
    return qint64(page - 1) * rowsPerPage + position + 1;
}

QVariant cellValue(const MachineLogModel &record, const QString &key, qint64 rowNumber,
                   std::optional<qint64> tempUnit) {
    if (key == QLatin1String("id"))
        return integer(record.id);
    if (key == QLatin1String("sequence"))
        return rowNumber;
    if (key == QLatin1String("ip"))
        return text(record.ip) + alertSuffix(record.execType);
    if (key == QLatin1String("pool"))
        return activePoolUrl(record);
    if (key == QLatin1String("protocol"))
        return protocolName(record.ipProtocol);
    if (key == QLatin1String("workmode"))
        return HiUtils::parseWorkMode(record.workmode, record.cpu, record.worklevel);
    if (key == QLatin1String("updateAt"))
        return integer(record.updateAt);
    if (key == QLatin1String("machineType"))
        return record.machineType ? Translate::text(*record.machineType) : QString();

    static const QStringList temperatures{"temp", "tmax", "tavg", "mtmax"};
    if (temperatures.contains(key))
        return HiUtils::parseTemp(optionalField(record, key), tempUnit);

    static const QStringList plainFields{"elapsed",   "ghsspd", "ghsavg", "worker", "dna", "type", "status", "fanr",
                                         "fanstatus", "ps",     "ver",    "bootby", "cpu", "mask", "gateway"};
    if (plainFields.contains(key))
        return record.value(key).toString();
    return QString();
}

Row buildDataGridRow(const MachineLogModel &record, const QStringList &columnOrder, qint64 rowNumber,
                     std::optional<qint64> tempUnit) {
    Row row;
    row.reserve(columnOrder.size());
    for (const QString &key : columnOrder)
        row.append({key, cellValue(record, key, rowNumber, tempUnit)});
    return row;
}

QString displayText(const QString &key, const QVariant &value) {
    if (key == QLatin1String("elapsed"))
        return HiUtils::formatDuration(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    if (key == QLatin1String("updateAt")) {
        bool ok = false;
        const qint64 milliseconds = value.toLongLong(&ok);
        return value.isValid() && ok ? HiUtils::formatTimestamp(milliseconds) : QString();
    }
    return value.toString();
}

QString addressOf(const QString &ipCell) {
    return ipCell.section(QLatin1Char('-'), 0, 0);
}

AlertKind alertKindOf(const QString &ipCell) {
    const int dash = ipCell.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return AlertKind::None;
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
    if (key == QLatin1String("ip"))
        return compareAddresses(a.toString(), b.toString());
    if (isTextSortColumn(key)) {
        const int order = a.toString().compare(b.toString());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    const double numberA = numberOf(a);
    const double numberB = numberOf(b);
    return numberA < numberB ? -1 : (numberA > numberB ? 1 : 0);
}

void performSorting(QList<Row> &rows, const QString &key, Qt::SortOrder order) {
    const int direction = order == Qt::DescendingOrder ? -1 : 1;
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        return direction * compare(key, cellOf(a, key), cellOf(b, key)) < 0;
    });
}

} // namespace MachineRowCells
