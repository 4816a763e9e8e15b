#pragma once

#include "model/address_state.h"
#include "model/machine_log_model.h"

#include <QList>
#include <QString>
#include <optional>

class HiDBManager;

// Owns tb_machine_log: schema, column migration and every query on machine records.
// Every call runs synchronously on the main thread; failures throw DbError.
class MachineLogDao {
public:
    // Creates the table, adds the columns older files lack and creates the indexes (the page index included, which
    // lets a page be read without sorting the farm), in one transaction. A file
    // whose machine table is not ours (other columns) throws DbError naming the file, and nothing is changed.
    explicit MachineLogDao(HiDBManager *manager);

    // Rows of every farm.
    int selectCount();
    // Rows of one farm that the search selects (as getMachineLogList searches; empty: every row of the farm).
    int selectCount(const QString &placeId, const QString &searchIp = QString());
    // One page (from 1) of the farm's rows, alerting rows first, then by id. searchIp: part of the address, or
    // with commas a list of exact addresses ("a, b" and "a,b" alike; a single address with a trailing "," is
    // exact). columns: the fields to read (names of MachineLogModel fields, an unknown one throws); the others
    // stay absent. Empty reads every field.
    QList<MachineLogModel> getMachineLogList(const QString &placeId, int page, int pageSize = 20,
                                             const QString &searchIp = QString(), const QStringList &columns = {});
    // How SQLite answers getMachineLogList with these arguments: the details of EXPLAIN QUERY PLAN, one per step.
    QStringList explainPageQuery(const QString &placeId, int page, int pageSize, const QString &searchIp = QString());
    // ghsspd (TH/s) rounded to one decimal for every row of every farm, ascending; absent or unreadable counts as 0.
    QList<double> getAllPowerAsc();
    // The hash rates of one farm's machines in TH/s (ghsspd as stored, one decimal; absent counts as 0), ascending.
    QList<double> getPowerAscByPlace(const QString &placeId);
    // Throws DbError when no row has this id.
    MachineLogModel selectById(qint64 id);
    // The farm's row with the oldest updateAt.
    std::optional<MachineLogModel> selectOneByTime(const QString &placeId);
    // Up to `count` of the farm's machines in random order that a sleep/wake schedule acts on. Action "1" (sleep):
    // status like "%In Work%". Action "2" (wake): sleep state "5" with a CPU other than Q905, or a Q905 board in
    // sleep state "4" with a status like "%In_Idle%". Any other action throws DbError.
    QList<MachineLogModel> getRandomMachineLogList(const QString &placeId, const QString &action, int count);
    void cleanMachineLog();
    // Deletes one farm's records only: a scan of one farm leaves every other farm's machines as they were.
    void cleanMachineLog(const QString &placeId);
    // Insert-or-replace by dna (or by id when the record carries one); returns the new row id.
    qint64 saveMachineLog(const MachineLogModel &model);
    // Stores the list in transactions of 100; a failing chunk is rolled back and throws, earlier chunks stay.
    void saveBatchMachineLog(const QList<MachineLogModel> &list);

private:
    QList<double> powersAsc(const std::optional<QString> &placeId); // of one farm, or of every farm
    void checkOwnTable(const QStringList &columns) const;
    HiDBManager *m_manager;
};
