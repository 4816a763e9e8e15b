#include "scan_state_dao.h"

#include "db_error.h"
#include "hi_db_manager.h"
#include "table_name.h"

#include <QSqlQuery>
#include <QVariantList>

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
}

void ScanStateDao::keepPrevious(const QString &placeId) {
    m_manager->inTransaction([&] {
        QSqlQuery query(m_manager->database());
        Sql::prepare(query,
                     QStringLiteral("DELETE FROM ") + TableName::scanPrevious + QStringLiteral(" WHERE placeId = ?"));
        query.addBindValue(placeId);
        Sql::exec(query);
        Sql::prepare(query,
                     QStringLiteral("INSERT INTO ") + TableName::scanPrevious +
                         QStringLiteral(" (placeId, ord, ip, dna, type) SELECT placeId, id, ip, dna, type FROM ") +
                         TableName::machineLog + QStringLiteral(" WHERE placeId = ?"));
        query.addBindValue(placeId);
        Sql::exec(query);
    });
}

QList<KnownMachine> ScanStateDao::missingSincePrevious(const QString &placeId) {
    // IN over a subquery gets a temporary index: one pass over each table, whatever their size.
    const QString sql =
        QStringLiteral("SELECT ip, dna, type FROM %1 AS p WHERE p.placeId = ? AND CASE WHEN IFNULL(p.dna, '') = '' "
                       "THEN IFNULL(p.ip, '') NOT IN (SELECT IFNULL(ip, '') FROM %2 WHERE placeId = ?) "
                       "ELSE p.dna NOT IN (SELECT dna FROM %2 WHERE placeId = ? AND dna IS NOT NULL) END "
                       "ORDER BY p.ord")
            .arg(TableName::scanPrevious, TableName::machineLog);
    QSqlQuery query(m_manager->database());
    query.setForwardOnly(true);
    Sql::prepare(query, sql);
    for (int i = 0; i < 3; ++i)
        query.addBindValue(placeId);
    Sql::exec(query);
    QList<KnownMachine> missing;
    while (query.next())
        missing.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return missing;
}

void ScanStateDao::replace(const QString &placeId, const QList<QPair<QString, AddressState>> &states,
                           const QList<KnownMachine> &missing) {
    m_manager->inTransaction([&] {
        QSqlQuery query(m_manager->database());
        for (const QLatin1String table : {TableName::scanAddressState, TableName::scanMissing}) {
            Sql::prepare(query, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE placeId = ?"));
            query.addBindValue(placeId);
            Sql::exec(query);
        }
        QVariantList places, ips, names;
        for (const auto &[ip, state] : states) {
            places << placeId;
            ips << ip;
            names << AddressStates::name(state);
        }
        if (!ips.isEmpty()) {
            Sql::prepare(query, QStringLiteral("INSERT INTO ") + TableName::scanAddressState +
                                    QStringLiteral(" (placeId, ip, state) VALUES (?, ?, ?)"));
            query.addBindValue(places);
            query.addBindValue(ips);
            query.addBindValue(names);
            if (!query.execBatch())
                throw DbError::fromQuery(query, query.lastQuery());
        }
        for (const KnownMachine &machine : missing) {
            Sql::prepare(query, QStringLiteral("INSERT INTO ") + TableName::scanMissing +
                                    QStringLiteral(" (placeId, ip, dna, type) VALUES (?, ?, ?, ?)"));
            query.addBindValue(placeId);
            query.addBindValue(machine.ip);
            query.addBindValue(machine.dna);
            query.addBindValue(machine.type);
            Sql::exec(query);
        }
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
    Sql::prepare(query, QStringLiteral("SELECT ip, dna, type FROM ") + TableName::scanMissing +
                            QStringLiteral(" WHERE placeId = ? ORDER BY rowid"));
    query.addBindValue(placeId);
    Sql::exec(query);
    while (query.next())
        summary.missing.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return summary;
}
