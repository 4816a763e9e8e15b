/*
 * Keeps a per-farm census of machines between scans. keepPrevious copies the farm's machine
 * records into a snapshot table, and missingSincePrevious and replacedSincePrevious compare that
 * snapshot with the machine table as it stands. replace then stores the outcome, a state per
 * address plus the missing and replaced machines, and states and lastSummary read it back. A
 * previous machine whose chip id no longer appears in the farm counts as replaced when its address
 * now holds a board the snapshot did not know, and as missing otherwise. A previous machine
 * without a chip id is matched only by address. The constructor creates the three census tables
 * and adds the last-value columns that older files lack.
 */
#include "scan_state_dao.h"

#include "db_error.h"
#include "hi_db_manager.h"
#include "table_name.h"

#include <QSqlQuery>
#include <QVariantList>

namespace {

// The last values of a machine that the census keeps, in the order every statement here names them.
const QStringList kLastValues{"machineType", "worker", "ghsspd", "tmax", "updateAt"};

// With prefix "p." this gives "p.machineType, p.worker, p.ghsspd, p.tmax, p.updateAt". These are
// the five columns in the order readMachine reads them after ip, dna and type.
QString lastValueColumns(const QString &prefix = QString()) {
    QStringList columns;
    for (const QString &column : kLastValues)
        columns << prefix + column;
    return columns.join(QStringLiteral(", "));
}

// Files of earlier versions have the census tables without the last values: they are added once.
void addMissingColumns(QSqlQuery &query, QLatin1String table, const QStringList &columns) {
    QStringList existing;
    Sql::exec(query, QStringLiteral("PRAGMA table_info(") + table + QStringLiteral(")"));
    while (query.next())
        existing << query.value(QStringLiteral("name")).toString();
    query.finish();
    for (const QString &column : columns)
        if (!existing.contains(column))
            Sql::exec(query,
                      QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column +
                          (column == QLatin1String("updateAt") ? QStringLiteral(" integer") : QStringLiteral(" text")));
}

// ip, dna, type, then the last values, from the current row of `query` starting at `first`.
KnownMachine readMachine(const QSqlQuery &query, int first = 0) {
    KnownMachine machine;
    machine.ip = query.value(first).toString();
    machine.dna = query.value(first + 1).toString();
    machine.type = query.value(first + 2).toString();
    machine.machineType = query.value(first + 3).toString();
    machine.worker = query.value(first + 4).toString();
    machine.ghsspd = query.value(first + 5).toString();
    machine.tmax = query.value(first + 6).toString();
    // A NULL updateAt leaves the field unset, so a row written before the column existed has no
    // time rather than 0.
    if (const QVariant time = query.value(first + 7); !time.isNull())
        machine.updateAt = time.toLongLong();
    return machine;
}

// Every "?" of these statements is the farm's id.
void bindPlaceEverywhere(QSqlQuery &query, const QString &sql, const QString &placeId) {
    // This works because every placeholder in the census statements takes the farm id.
    // missingSincePrevious has five placeholders and replacedSincePrevious has six, including the
    // two in its newDna subquery.
    for (qsizetype i = 0, marks = sql.count(QLatin1Char('?')); i < marks; ++i)
        query.addBindValue(placeId);
}

// A chip id the previous scan knew for the farm; a record at an old address with any other (or none) is a new board.
QString knownBefore() {
    // The dna IS NOT NULL filter matters: a NULL in the list would make every NOT IN test against
    // it NULL, so no board would ever count as new.
    return QStringLiteral("(SELECT dna FROM %1 WHERE placeId = ? AND dna IS NOT NULL)").arg(TableName::scanPrevious);
}

// The farm's record at the address of previous row p holds a board the previous scan did not know.
QString newBoardAtItsAddress() {
    // Only records whose chip id is NULL or unknown to the snapshot count here. A board that moved
    // to this address from elsewhere in the farm is known, so it does not count.
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 AS c WHERE c.placeId = ? AND c.ip = p.ip AND "
                          "(c.dna IS NULL OR c.dna NOT IN %2))")
        .arg(TableName::machineLog, knownBefore());
}

// Previous row p had a chip id, and no record of the farm holds it now.
QString chipIdGone() {
    // IFNULL treats a NULL and an empty chip id alike, so only rows with a real chip id are
    // tested. NULLs are filtered out of the list so that NOT IN can be true.
    return QStringLiteral("IFNULL(p.dna, '') != '' AND p.dna NOT IN (SELECT dna FROM %1 WHERE placeId = ? AND dna IS "
                          "NOT NULL)")
        .arg(TableName::machineLog);
}

QList<KnownMachine> readMachines(QSqlQuery &query, const QString &sql, const QString &placeId) {
    query.setForwardOnly(true);
    Sql::prepare(query, sql);
    bindPlaceEverywhere(query, sql, placeId);
    Sql::exec(query);
    QList<KnownMachine> machines;
    while (query.next())
        machines << readMachine(query);
    return machines;
}

// Values of the state column of the missing table. lastSummary tells the two kinds apart by these
// values.
const QString kMissingState = QStringLiteral("missing");
const QString kReplacedState = QStringLiteral("replaced");

} // namespace

ScanStateDao::ScanStateDao(HiDBManager *manager) : m_manager(manager) {
    QSqlQuery query(m_manager->database());
    Sql::exec(query, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + TableName::scanAddressState +
                         QStringLiteral(" (placeId text, ip text, state text)"));
    Sql::exec(query, QStringLiteral("CREATE INDEX IF NOT EXISTS tb_scan_address_state_place_idx ON ") +
                         TableName::scanAddressState + QStringLiteral(" (placeId)"));
    Sql::exec(query, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + TableName::scanMissing +
                         QStringLiteral(" (placeId text, ip text, dna text, type text)"));
    Sql::exec(query, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + TableName::scanPrevious +
                         QStringLiteral(" (placeId text, ord integer, ip text, dna text, type text)"));
    // The snapshot table gets only the five last values. The missing table also gets newDna and
    // state, which hold the replacing chip id and which of the two kinds a row is.
    addMissingColumns(query, TableName::scanPrevious, kLastValues);
    addMissingColumns(query, TableName::scanMissing, kLastValues + QStringList{"newDna", "state"});
}

void ScanStateDao::keepPrevious(const QString &placeId) {
    // The delete and the copy run in one transaction, so a failure keeps the farm's earlier
    // snapshot whole instead of leaving it empty.
    m_manager->inTransaction([&] {
        QSqlQuery query(m_manager->database());
        Sql::prepare(query,
                     QStringLiteral("DELETE FROM ") + TableName::scanPrevious + QStringLiteral(" WHERE placeId = ?"));
        query.addBindValue(placeId);
        Sql::exec(query);
        // ord takes the machine record's id, so the comparisons list previous machines in the
        // order they had in the machine table.
        Sql::prepare(query, QStringLiteral("INSERT INTO %1 (placeId, ord, ip, dna, type, %3) SELECT placeId, id, ip, "
                                           "dna, type, %3 FROM %2 WHERE placeId = ?")
                                .arg(TableName::scanPrevious, TableName::machineLog, lastValueColumns()));
        query.addBindValue(placeId);
        Sql::exec(query);
    });
}

// A snapshot row without a chip id is missing when no current record of the farm has its address;
// NULL addresses compare as ''. A row with a chip id is missing when that id is gone and its
// address holds no unknown board. Example: board X was at address A in the snapshot. If A is empty
// now, X is missing. If an unknown board Y is at A now, X is reported by replacedSincePrevious
// instead.
QList<KnownMachine> ScanStateDao::missingSincePrevious(const QString &placeId) {
    // IN over a subquery gets a temporary index: one pass over each table, whatever their size; the address test
    // of a machine with a chip id reads the address index.
    const QString sql =
        QStringLiteral("SELECT p.ip, p.dna, p.type, %3 FROM %1 AS p WHERE p.placeId = ? AND CASE WHEN IFNULL(p.dna, "
                       "'') = '' THEN IFNULL(p.ip, '') NOT IN (SELECT IFNULL(ip, '') FROM %2 WHERE placeId = ?) "
                       "ELSE %4 AND NOT %5 END ORDER BY p.ord")
            .arg(TableName::scanPrevious, TableName::machineLog, lastValueColumns(QStringLiteral("p.")), chipIdGone(),
                 newBoardAtItsAddress());
    QSqlQuery query(m_manager->database());
    return readMachines(query, sql, placeId);
}

// Returns snapshot machines whose chip id is gone while their address now holds a board the
// snapshot did not know. newDna is that board's chip id, taken from the lowest-id such record when
// several share the address. newDna is empty when that chip id is NULL.
QList<KnownMachine> ScanStateDao::replacedSincePrevious(const QString &placeId) {
    const QString sql = QStringLiteral("SELECT p.ip, p.dna, p.type, %3, (SELECT c.dna FROM %2 AS c WHERE c.placeId = "
                                       "? AND c.ip = p.ip AND (c.dna IS NULL OR c.dna NOT IN %6) ORDER BY c.id LIMIT "
                                       "1) FROM %1 AS p WHERE p.placeId = ? AND %4 AND %5 ORDER BY p.ord")
                            .arg(TableName::scanPrevious, TableName::machineLog, lastValueColumns(QStringLiteral("p.")),
                                 chipIdGone(), newBoardAtItsAddress(), knownBefore());
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, sql);
    bindPlaceEverywhere(query, sql, placeId);
    Sql::exec(query);
    QList<KnownMachine> replaced;
    while (query.next()) {
        KnownMachine machine = readMachine(query);
        // The scalar subquery comes after ip, dna, type and the five last values, so its index is
        // 8.
        machine.newDna = query.value(int(3 + kLastValues.size())).toString();
        replaced << machine;
    }
    return replaced;
}

void ScanStateDao::replace(const QString &placeId, const QList<QPair<QString, AddressState>> &states,
                           const QList<KnownMachine> &missing) {
    // The missing list is written as given, while the replaced machines are computed here from the
    // snapshot and the machine table. The farm's earlier states and missing rows are deleted
    // first, all in one transaction, so a failure leaves the earlier census in place.
    m_manager->inTransaction([&] {
        const QList<KnownMachine> replaced = replacedSincePrevious(placeId);
        QSqlQuery query(m_manager->database());
        for (const QLatin1String table : {TableName::scanAddressState, TableName::scanMissing}) {
            Sql::prepare(query, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE placeId = ?"));
            query.addBindValue(placeId);
            Sql::exec(query);
        }
        // Three parallel lists, one entry per address, are bound column by column for execBatch.
        QVariantList places, ips, names;
        for (const auto &[ip, state] : states) {
            places << placeId;
            ips << ip;
            names << AddressStates::name(state);
        }
        // The batch is skipped when there are no addresses, and the farm is then left with no
        // states.
        if (!ips.isEmpty()) {
            Sql::prepare(query, QStringLiteral("INSERT INTO ") + TableName::scanAddressState +
                                    QStringLiteral(" (placeId, ip, state) VALUES (?, ?, ?)"));
            query.addBindValue(places);
            query.addBindValue(ips);
            query.addBindValue(names);
            if (!query.execBatch())
                throw DbError::fromQuery(query, query.lastQuery());
        }
        // Eleven placeholders: placeId, ip, dna, type, the five last values, newDna and state.
        // insert binds them by position in that order.
        Sql::prepare(query, QStringLiteral("INSERT INTO %1 (placeId, ip, dna, type, %2, newDna, state) VALUES (?, ?, "
                                           "?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(TableName::scanMissing, lastValueColumns()));
        const auto insert = [&](const KnownMachine &machine, const QString &state) {
            const QVariantList values{placeId,
                                      machine.ip,
                                      machine.dna,
                                      machine.type,
                                      machine.machineType,
                                      machine.worker,
                                      machine.ghsspd,
                                      machine.tmax,
                                      machine.updateAt ? QVariant(*machine.updateAt) : QVariant(),
                                      state == kReplacedState ? QVariant(machine.newDna) : QVariant(),
                                      state};
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values[i]);
            Sql::exec(query);
        };
        for (const KnownMachine &machine : missing)
            insert(machine, kMissingState);
        for (const KnownMachine &machine : replaced)
            insert(machine, kReplacedState);
    });
}

QList<QPair<QString, AddressState>> ScanStateDao::states(const QString &placeId) {
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, QStringLiteral("SELECT ip, state FROM ") + TableName::scanAddressState +
                            QStringLiteral(" WHERE placeId = ? ORDER BY rowid"));
    query.addBindValue(placeId);
    Sql::exec(query);
    QList<QPair<QString, AddressState>> list;
    while (query.next())
        if (const auto state = AddressStates::fromName(query.value(1).toString()))
            list.append({query.value(0).toString(), *state});
    return list;
}

ScanCensusSummary ScanStateDao::lastSummary(const QString &placeId) {
    ScanCensusSummary summary;
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, QStringLiteral("SELECT state, COUNT(1) FROM ") + TableName::scanAddressState +
                            QStringLiteral(" WHERE placeId = ? GROUP BY state"));
    query.addBindValue(placeId);
    Sql::exec(query);
    while (query.next())
        if (const auto state = AddressStates::fromName(query.value(0).toString()))
            summary.counts[size_t(*state)] = query.value(1).toInt();
    Sql::prepare(query,
                 QStringLiteral("SELECT ip, dna, type, %2, newDna, state FROM %1 WHERE placeId = ? ORDER BY rowid")
                     .arg(TableName::scanMissing, lastValueColumns()));
    query.addBindValue(placeId);
    Sql::exec(query);
    // Column 8 is newDna and column 9 is state, after the eight columns that readMachine reads.
    const int newDnaColumn = int(3 + kLastValues.size());
    while (query.next()) {
        KnownMachine machine = readMachine(query);
        // Rows of earlier versions have no state: they were all missing machines.
        if (query.value(newDnaColumn + 1).toString() == kReplacedState) {
            machine.newDna = query.value(newDnaColumn).toString();
            summary.replaced << machine;
        } else {
            summary.missing << machine;
        }
    }
    return summary;
}
