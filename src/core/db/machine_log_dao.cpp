#include "machine_log_dao.h"

#include "app/logger.h"
#include "db_error.h"
#include "hi_db_manager.h"
#include "table_name.h"

#include <QElapsedTimer>
#include <QSqlRecord>
#include <algorithm>
#include <array>

namespace {

constexpr int kChunkSize = 100;
constexpr int kFieldCount = 118; // the fields of MachineLogModel

// Columns that files of earlier versions may lack, checked and added in this order.
// A new table ends with them, execType first.
const QStringList kMigratedColumns{"worker", "execType", "cpu", "worklevel", "machineType"};

QString quoted(const QString &column) {
    return QLatin1Char('"') + column + QLatin1Char('"');
}

// The table's page order: alerting machines first, then by id. The page index holds this very expression, and
// SQLite only walks an index in the order of an expression written the same way, so both use this text.
const QString kAlertFirst = QStringLiteral("(CASE WHEN execType IS NOT NULL AND execType != '' THEN 0 ELSE 1 END)");

// The farm's rows in page order; ip rides along so that an address search is answered from the index and only the
// rows of the page are read from the table.
QString createPageIndexSql() {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS tb_machine_log_page_idx ON ") + TableName::machineLog +
           QStringLiteral(" (placeId, ") + kAlertFirst + QStringLiteral(", id, ip)");
}

// The select list of a page: the named columns (each a field of the record), or every column.
QString selectList(const QStringList &columns) {
    if (columns.isEmpty())
        return QStringLiteral("*");
    QStringList quotedColumns;
    quotedColumns.reserve(columns.size());
    for (const QString &column : columns) {
        if (MachineLogModel::fieldIndex(column) < 0)
            throw DbError(QStringLiteral("不是机器记录的字段: ") + column);
        quotedColumns << quoted(column);
    }
    return quotedColumns.join(QStringLiteral(", "));
}

QString createTableSql() {
    QStringList order = MachineLogModel::fieldNames();
    order.removeIf([](const QString &name) { return kMigratedColumns.contains(name); });
    order << "execType"
          << "worker"
          << "cpu"
          << "worklevel"
          << "machineType";
    QStringList columns;
    for (const QString &name : std::as_const(order)) {
        if (name == QLatin1String("id"))
            columns << QStringLiteral("id integer primary key autoincrement");
        else
            columns << quoted(name) + (MachineLogModel::isIntegerField(MachineLogModel::fieldIndex(name))
                                           ? QStringLiteral(" integer")
                                           : QStringLiteral(" text"));
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + TableName::machineLog + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(")");
}

const QString &insertSql() {
    static const QString sql = [] {
        QStringList columns, marks;
        for (const QString &name : MachineLogModel::fieldNames()) {
            columns << quoted(name);
            marks << QStringLiteral("?");
        }
        return QStringLiteral("INSERT OR REPLACE INTO ") + TableName::machineLog + QStringLiteral(" (") +
               columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
               QStringLiteral(")");
    }();
    return sql;
}

// A machine without an identity (an Antminer without a chain serial reports none, or the word "null")
// is stored with a NULL dna: NULLs never collide in the unique index, so such machines do not replace
// each other or anyone else.
QVariant dnaValue(const std::optional<QString> &dna) {
    if (!dna)
        return {};
    const QString trimmed = dna->trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return {};
    return *dna;
}

// An empty text stays an empty text: a null QString would be stored as NULL and read back as absent.
QVariant bindable(const std::optional<QString> &v) {
    if (!v)
        return QVariant();
    return QVariant(v->isNull() ? QString(QLatin1String("")) : *v);
}
QVariant bindable(const std::optional<qint64> &v) {
    return v ? QVariant(*v) : QVariant();
}

void bindRecord(QSqlQuery &query, const MachineLogModel &model) {
    int position = 0;
#define RIGWELL_BIND_FIELD(kind, name) query.bindValue(position++, bindable(model.name));
    RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_BIND_FIELD)
#undef RIGWELL_BIND_FIELD
    query.bindValue(MachineLogModel::fieldIndex(QStringLiteral("dna")), dnaValue(model.dna));
}

void assign(std::optional<QString> &field, const QVariant &v) {
    field = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}
void assign(std::optional<qint64> &field, const QVariant &v) {
    field = v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

// Reads rows of a result set: column positions are looked up once, columns the file lacks stay absent.
class RowReader {
public:
    explicit RowReader(const QSqlRecord &record) {
        const QStringList &names = MachineLogModel::fieldNames();
        for (int i = 0; i < kFieldCount; ++i)
            m_column[size_t(i)] = record.indexOf(names[i]);
    }

    MachineLogModel read(const QSqlQuery &query) const {
        MachineLogModel m;
        size_t i = 0;
#define RIGWELL_READ_COLUMN(kind, name)                                                                                \
    if (const int column = m_column[i++]; column >= 0)                                                                 \
        assign(m.name, query.value(column));
        RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_READ_COLUMN)
#undef RIGWELL_READ_COLUMN
        return m;
    }

private:
    std::array<int, kFieldCount> m_column{};
};

QList<MachineLogModel> readAll(QSqlQuery &query) {
    QList<MachineLogModel> list;
    const RowReader reader(query.record());
    while (query.next())
        list << reader.read(query);
    return list;
}

// The statement of one page and its bound values.
struct PageStatement {
    QString sql;
    QVariantList values;
};

// The search box's text as a condition on the address, appended to `sql` with its values:
// - no comma: the text (blanks around it dropped) is part of the address; "%" and "_" match themselves;
// - commas: exact addresses, each piece without the blanks around it; empty pieces are dropped, so a single
//   address with a trailing "," is searched exactly, and a text of commas only matches nothing.
void appendSearch(QString &sql, QVariantList &values, const QString &searchIp) {
    const QString text = searchIp.trimmed();
    if (text.isEmpty())
        return;
    if (!text.contains(QLatin1Char(','))) {
        QString pattern = text;
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        sql += QStringLiteral(" AND ip LIKE ? ESCAPE '\\'");
        values << QStringLiteral("%") + pattern + QStringLiteral("%");
        return;
    }
    QStringList addresses;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString address = piece.trimmed();
        if (!address.isEmpty() && !addresses.contains(address))
            addresses << address;
    }
    if (addresses.isEmpty()) {
        sql += QStringLiteral(" AND 0");
        return;
    }
    QStringList marks;
    for (const QString &address : std::as_const(addresses)) {
        marks << QStringLiteral("?");
        values << address;
    }
    sql += QStringLiteral(" AND ip IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
}

PageStatement pageStatement(const QString &placeId, int page, int pageSize, const QString &searchIp,
                            const QStringList &columns) {
    PageStatement statement;
    QString &sql = statement.sql;
    QVariantList &values = statement.values;
    sql = QStringLiteral("SELECT ") + selectList(columns) + QStringLiteral(" FROM ") + TableName::machineLog +
          QStringLiteral(" WHERE placeId = ?");
    values << placeId;
    appendSearch(sql, values, searchIp);
    sql += QStringLiteral(" ORDER BY ") + kAlertFirst + QStringLiteral(", id ASC LIMIT ? OFFSET ?");
    values << pageSize << qint64(pageSize) * qMax(page - 1, 0);
    return statement;
}

} // namespace

MachineLogDao::MachineLogDao(HiDBManager *manager) : m_manager(manager) {
    // One transaction: a file that turns out not to be ours, or a step that fails, leaves the file as it was.
    m_manager->inTransaction([this] {
        QSqlQuery query(m_manager->database());
        QStringList existing;
        Sql::exec(query, QStringLiteral("PRAGMA table_info(") + TableName::machineLog + QStringLiteral(")"));
        while (query.next())
            existing << query.value(QStringLiteral("name")).toString();
        query.finish();
        if (!existing.isEmpty())
            checkOwnTable(existing);
        Sql::exec(query, createTableSql());
        for (const QString &column : kMigratedColumns) {
            if (!existing.isEmpty() && !existing.contains(column))
                Sql::exec(query, QStringLiteral("ALTER TABLE ") + TableName::machineLog +
                                     QStringLiteral(" ADD COLUMN ") + quoted(column) + QStringLiteral(" text"));
        }
        Sql::exec(query, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS tb_machine_log_dna_idx ON ") +
                             TableName::machineLog + QStringLiteral(" (dna)"));
        Sql::exec(query, QStringLiteral("CREATE INDEX IF NOT EXISTS tb_machine_log_ip_idx ON ") +
                             TableName::machineLog + QStringLiteral(" (ip)"));
        Sql::exec(query, createPageIndexSql());
    });
}

void MachineLogDao::checkOwnTable(const QStringList &columns) const {
    // Every version of the table had these; an older one may lack later fields, but never has a column of its own.
    static const QStringList identity{"id", "placeId", "ip", "dna"};
    const QStringList &known = MachineLogModel::fieldNames();
    QStringList foreign;
    for (const QString &column : columns)
        if (!known.contains(column))
            foreign << column;
    const bool hasIdentity =
        std::all_of(identity.cbegin(), identity.cend(), [&](const QString &c) { return columns.contains(c); });
    if (hasIdentity && foreign.isEmpty())
        return;
    const QString message = QStringLiteral("数据库文件不是本程序的机器数据库, 未做任何修改: ") + m_manager->path() +
                            QStringLiteral(" (") + TableName::machineLog + QStringLiteral(": ") +
                            columns.join(QStringLiteral(", ")) + QStringLiteral(")");
    Logger::log(message);
    throw DbError(message);
}

int MachineLogDao::selectCount() {
    QSqlQuery query(m_manager->database());
    Sql::exec(query, QStringLiteral("SELECT COUNT(1) as count FROM ") + TableName::machineLog);
    return query.next() ? query.value(QStringLiteral("count")).toInt() : 0;
}

int MachineLogDao::selectCount(const QString &placeId, const QString &searchIp) {
    QString sql =
        QStringLiteral("SELECT COUNT(1) FROM ") + TableName::machineLog + QStringLiteral(" WHERE placeId = ?");
    QVariantList values{placeId};
    appendSearch(sql, values, searchIp);
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    Sql::exec(query);
    return query.next() ? query.value(0).toInt() : 0;
}

QList<MachineLogModel> MachineLogDao::getMachineLogList(const QString &placeId, int page, int pageSize,
                                                        const QString &searchIp, const QStringList &columns) {
    const PageStatement statement = pageStatement(placeId, page, pageSize, searchIp, columns);
    Logger::log(QStringLiteral("要查询的SQL: ") + statement.sql);
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, statement.sql);
    for (int i = 0; i < statement.values.size(); ++i)
        query.bindValue(i, statement.values[i]);
    Sql::exec(query);
    return readAll(query);
}

QStringList MachineLogDao::explainPageQuery(const QString &placeId, int page, int pageSize, const QString &searchIp) {
    const PageStatement statement = pageStatement(placeId, page, pageSize, searchIp, {});
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql);
    for (int i = 0; i < statement.values.size(); ++i)
        query.bindValue(i, statement.values[i]);
    Sql::exec(query);
    QStringList steps;
    while (query.next())
        steps << query.value(QStringLiteral("detail")).toString();
    return steps;
}

namespace {

// One power per row of the query: a null or unreadable value counts as 0; logged and sorted ascending.
QList<double> readPowersAsc(QSqlQuery &query) {
    QList<double> powers;
    while (query.next()) {
        const QVariant power = query.value(0);
        bool ok = false;
        const double value = power.isNull() ? 0.0 : power.toString().trimmed().toDouble(&ok);
        powers << (ok ? value : 0.0);
    }
    Logger::log(QStringLiteral("查询完毕"));
    std::sort(powers.begin(), powers.end());
    return powers;
}

} // namespace

QList<double> MachineLogDao::getAllPowerAsc() {
    return powersAsc(std::nullopt);
}

QList<double> MachineLogDao::getPowerAscByPlace(const QString &placeId) {
    return powersAsc(placeId);
}

QList<double> MachineLogDao::powersAsc(const std::optional<QString> &placeId) {
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    // ghsspd is stored in TH/s already (the parser divides the miner's GH/s by 1000), so it is only rounded here:
    // dividing it once more would put every machine under 50 TH/s among the stopped ones.
    QString sql = QStringLiteral("SELECT ROUND(CAST(IFNULL(ghsspd, 0) AS REAL), 1) FROM ") + TableName::machineLog;
    if (placeId)
        sql += QStringLiteral(" WHERE placeId = ?");
    Sql::prepare(query, sql);
    if (placeId)
        query.bindValue(0, *placeId);
    Sql::exec(query);
    return readPowersAsc(query);
}

MachineLogModel MachineLogDao::selectById(qint64 id) {
    const QString sql =
        QStringLiteral("SELECT * FROM ") + TableName::machineLog + QStringLiteral(" WHERE id = ? LIMIT 1");
    Logger::log(QStringLiteral("要查询的SQL: ") + sql);
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, sql);
    query.bindValue(0, id);
    Sql::exec(query);
    const QList<MachineLogModel> rows = readAll(query);
    if (rows.isEmpty())
        throw DbError(QStringLiteral("没有找到机器记录, id: [") + QString::number(id) + QStringLiteral("]"));
    return rows.first();
}

std::optional<MachineLogModel> MachineLogDao::selectOneByTime(const QString &placeId) {
    const QString sql = QStringLiteral("SELECT * FROM ") + TableName::machineLog +
                        QStringLiteral(" WHERE placeId = ? ORDER BY updateAt ASC LIMIT 1");
    Logger::log(QStringLiteral("查询最远一条时间的数据SQL: ") + sql);
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, sql);
    query.bindValue(0, placeId);
    Sql::exec(query);
    const QList<MachineLogModel> rows = readAll(query);
    return rows.isEmpty() ? std::nullopt : std::optional<MachineLogModel>(rows.first());
}

QList<MachineLogModel> MachineLogDao::getRandomMachineLogList(const QString &placeId, const QString &action,
                                                              int count) {
    QString condition;
    QVariantList values{placeId};
    if (action == QLatin1String("1")) {
        condition = QStringLiteral("systemstatu LIKE ?");
        values << QStringLiteral("%In Work%");
    } else if (action == QLatin1String("2")) {
        // A record without a CPU value is never woken: which form of the command it takes is unknown.
        condition = QStringLiteral("(softoff = '5' AND cpu IS NOT NULL AND cpu != '' AND cpu != 'Q905') OR "
                                   "(softoff = '4' AND systemstatu LIKE ? AND cpu = 'Q905')");
        values << QStringLiteral("%In_Idle%");
    } else {
        throw DbError(QStringLiteral("未知的调度操作: ") + action);
    }
    const QString sql = QStringLiteral("SELECT * FROM ") + TableName::machineLog +
                        QStringLiteral(" WHERE placeId = ? AND (") + condition +
                        QStringLiteral(") ORDER BY RANDOM() LIMIT ?");
    values << qMax(count, 0); // a negative LIMIT would mean every row
    Logger::log(QStringLiteral("要查询的随机SQL: ") + sql);
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    Sql::exec(query);
    return readAll(query);
}

void MachineLogDao::cleanMachineLog() {
    QSqlQuery query(m_manager->database());
    Sql::exec(query, QStringLiteral("DELETE FROM ") + TableName::machineLog);
}

void MachineLogDao::cleanMachineLog(const QString &placeId) {
    QSqlQuery query(m_manager->database());
    Sql::prepare(query, QStringLiteral("DELETE FROM ") + TableName::machineLog + QStringLiteral(" WHERE placeId = ?"));
    query.bindValue(0, placeId);
    Sql::exec(query);
}

qint64 MachineLogDao::saveMachineLog(const MachineLogModel &model) {
    QSqlQuery query(m_manager->database());
    Sql::prepare(query, insertSql());
    bindRecord(query, model);
    Sql::exec(query);
    return query.lastInsertId().toLongLong();
}

void MachineLogDao::saveBatchMachineLog(const QList<MachineLogModel> &list) {
    Logger::log(QStringLiteral("准备保存") + TableName::machineLog + QStringLiteral(", 数量: [") +
                QString::number(list.size()) + QStringLiteral("], 开始计时 ... "));
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(m_manager->database());
    Sql::prepare(query, insertSql());
    for (qsizetype from = 0; from < list.size(); from += kChunkSize) {
        const qsizetype to = qMin(from + kChunkSize, list.size());
        m_manager->inTransaction([&] {
            for (qsizetype i = from; i < to; ++i) {
                bindRecord(query, list[i]);
                Sql::exec(query);
            }
        });
    }
    Logger::log(QStringLiteral("保存数据完毕, 数量: [") + QString::number(list.size()) +
                QStringLiteral("], 共计耗时: [") + QString::number(timer.elapsed()) + QStringLiteral("]ms "));
}
