/*
 * Stores and reads the addresses that a farm's segments expand to, one row per address tagged with
 * its farm and segment text. The constructor creates the table and a (placeId, ipSegment) index,
 * which the per-farm and per-segment filters of the list, count and delete queries use.
 * saveBatchScanIp appends rows, getScanIpList reads them back in id order, selectCount counts one
 * segment's rows and delScanIp removes a farm's rows or one segment's rows. Each method opens its
 * own QSqlQuery on the manager's connection, and the Sql helpers report failures.
 */
#include "scan_ip_dao.h"

#include "app/logger.h"
#include "db_error.h"
#include "hi_db_manager.h"
#include "table_name.h"

#include <QElapsedTimer>

namespace {

// Rows per transaction in saveBatchScanIp. For example, 250 addresses are written as 0–99, 100–199
// and 200–249, and each chunk is committed on its own.
constexpr int kChunkSize = 100;

// Maps the current row by column name. A NULL column leaves the field absent, so an address stored
// without a port comes back with port unset rather than 0.
ScanIpModel readRow(const QSqlQuery &query) {
    ScanIpModel m;
    const auto text = [&](const char *name) {
        const QVariant v = query.value(QLatin1String(name));
        return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
    };
    if (const QVariant id = query.value(QStringLiteral("id")); !id.isNull())
        m.id = id.toLongLong();
    m.placeId = text("placeId");
    m.ipSegment = text("ipSegment");
    m.ip = text("ip");
    if (const QVariant port = query.value(QStringLiteral("port")); !port.isNull())
        m.port = port.toInt();
    return m;
}

// Makes `text` share `last` when they are equal, else makes it the new `last`.
void shareText(std::optional<QString> &text, QString &last) {
    // An absent text neither shares nor resets `last`. With segments "A", NULL, "A", the third row
    // still shares the first row's copy.
    if (!text)
        return;
    // Assigning the equal `last` makes both QStrings share one implicitly shared buffer, which
    // drops the row's own copy. Only texts that follow each other in the result are merged.
    if (*text == last)
        text = last;
    else
        last = *text;
}

// An absent text binds as SQL NULL, not as an empty string.
QVariant bindable(const std::optional<QString> &v) {
    return v ? QVariant(*v) : QVariant();
}

} // namespace

ScanIpDao::ScanIpDao(HiDBManager *manager) : m_manager(manager) {
    QSqlQuery query(m_manager->database());
    Sql::exec(query, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + TableName::scanIp +
                         QStringLiteral(" (id integer primary key autoincrement, placeId text, ipSegment text, "
                                        "ip text, port integer)"));
    Sql::exec(query, QStringLiteral("CREATE INDEX IF NOT EXISTS tb_ip_parse_placeId_ip_idx ON ") + TableName::scanIp +
                         QStringLiteral(" (placeId, ipSegment)"));
}

void ScanIpDao::saveBatchScanIp(const QList<ScanIpModel> &list) {
    Logger::log(QStringLiteral("准备保存") + TableName::scanIp + QStringLiteral(", 数量: [") +
                QString::number(list.size()) + QStringLiteral("], 开始计时 ... "));
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(m_manager->database());
    // Prepared once and executed again for each row with new bindings. id is bound to NULL, so
    // SQLite assigns the next autoincrement id and any id the model carries is ignored.
    Sql::prepare(query, QStringLiteral("INSERT INTO ") + TableName::scanIp +
                            QStringLiteral(" (id, placeId, ipSegment, ip, port) VALUES (NULL, ?, ?, ?, ?)"));
    for (qsizetype from = 0; from < list.size(); from += kChunkSize) {
        const qsizetype to = qMin(from + kChunkSize, list.size());
        // Each chunk commits separately, so a failure in the third chunk leaves the first 200 rows
        // stored.
        m_manager->inTransaction([&] {
            for (qsizetype i = from; i < to; ++i) {
                const ScanIpModel &model = list[i];
                query.bindValue(0, bindable(model.placeId));
                query.bindValue(1, bindable(model.ipSegment));
                query.bindValue(2, bindable(model.ip));
                query.bindValue(3, model.port ? QVariant(*model.port) : QVariant());
                Sql::exec(query);
            }
        });
    }
    Logger::log(QStringLiteral("保存数据完毕, 数量: [") + QString::number(list.size()) +
                QStringLiteral("], 共计耗时: [") + QString::number(timer.elapsed()) + QStringLiteral("]ms "));
}

QList<ScanIpModel> ScanIpDao::getScanIpList(const QStringList &segments, const QString &placeId) {
    QString sql = QStringLiteral("SELECT * FROM ") + TableName::scanIp + QStringLiteral(" WHERE placeId = ?");
    // With no segments the IN clause is left out and every address of the farm is returned. With
    // segments ["a", "b"] the text becomes "AND ipSegment IN (?, ?)".
    if (!segments.isEmpty()) {
        QStringList marks;
        for (qsizetype i = 0; i < segments.size(); ++i)
            marks << QStringLiteral("?");
        sql += QStringLiteral(" AND ipSegment IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    sql += QStringLiteral(" ORDER BY id ASC LIMIT 9999999");
    Logger::log(QStringLiteral("getScanIpList 准备执行的SQL: ") + sql);

    QSqlQuery query(m_manager->database());
    // Forward-only reading lets the driver skip keeping rows that have already been read, which
    // matters on farms with tens of thousands of addresses.
    query.setForwardOnly(true);
    Sql::prepare(query, sql);
    query.bindValue(0, placeId);
    for (qsizetype i = 0; i < segments.size(); ++i)
        query.bindValue(int(i + 1), segments[i]);
    Sql::exec(query);
    QList<ScanIpModel> list;
    // Every row of a segment repeats the farm and the segment: the rows share one copy of each text, which on a
    // farm of tens of thousands of addresses is most of what the list holds.
    QString placeText;
    QString segmentText;
    while (query.next()) {
        ScanIpModel row = readRow(query);
        shareText(row.placeId, placeText);
        shareText(row.ipSegment, segmentText);
        list << std::move(row);
    }
    return list;
}

int ScanIpDao::selectCount(const QString &ipSegment, const QString &placeId) {
    const QString sql = QStringLiteral("SELECT COUNT(1) as count FROM ") + TableName::scanIp +
                        QStringLiteral(" WHERE placeId = ? AND ipSegment = ?");
    Logger::log(QStringLiteral("ScanIpDao selectCount sql = [") + sql + QStringLiteral("] "));
    QSqlQuery query(m_manager->database());
    Sql::prepare(query, sql);
    query.bindValue(0, placeId);
    query.bindValue(1, ipSegment);
    Sql::exec(query);
    // If the query returns no row, the count is 0.
    return query.next() ? query.value(QStringLiteral("count")).toInt() : 0;
}

int ScanIpDao::delScanIp(const QString &placeId, const std::optional<QString> &ipSegment) {
    QString condition = QStringLiteral("placeId = ?");
    if (ipSegment)
        condition += QStringLiteral(" AND ipSegment = ?");
    QSqlQuery query(m_manager->database());
    Sql::prepare(query, QStringLiteral("DELETE FROM ") + TableName::scanIp + QStringLiteral(" WHERE ") + condition);
    query.bindValue(0, placeId);
    // The second placeholder exists only when a segment is given, so it is bound under the same
    // test.
    if (ipSegment)
        query.bindValue(1, *ipSegment);
    Sql::exec(query);
    // Read after exec, this is the number of rows the DELETE removed. It is 0 when the farm or
    // segment has none.
    const int deleted = query.numRowsAffected();
    const QString values = ipSegment ? placeId + QStringLiteral(", ") + *ipSegment : placeId;
    Logger::log(QStringLiteral("删除 ScanIp 成功, 数量: [") + QString::number(deleted) + QStringLiteral("] 条件  [") +
                condition + QStringLiteral(" : ") + values + QStringLiteral("]"));
    return deleted;
}
