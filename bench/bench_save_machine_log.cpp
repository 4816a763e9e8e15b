// Stores 10,000 machine records through MachineLogDao::saveBatchMachineLog (chunks of 100, one transaction each)
// and, as the reference, the same rows with one prepared INSERT in a single transaction into a fresh table.
#include "bench_env.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int kRecords = 10000;

double rawSingleTransaction(HiDBManager *manager, const QList<MachineLogModel> &records) {
    QStringList columns, marks;
    for (const QString &name : MachineLogModel::fieldNames()) {
        columns << QLatin1Char('"') + name + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    QSqlDatabase db = manager->database();
    QElapsedTimer timer;
    timer.start();
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO tb_machine_log (") + columns.join(", ") +
                  QStringLiteral(") VALUES (") + marks.join(", ") + QStringLiteral(")"));
    const int fields = int(MachineLogModel::fieldNames().size());
    for (const MachineLogModel &record : records) {
        for (int f = 0; f < fields; ++f)
            query.bindValue(f, record.value(f));
        if (!query.exec())
            qFatal("raw insert failed");
    }
    db.commit();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home; // database, key file and log stay in a temporary home
    QCoreApplication app(argc, argv);

    QList<MachineLogModel> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
        records << bench::filledRecord(i, i, QStringLiteral("7f7b0b2a4c1e4d8e9c0a1b2c3d4e5f60"));

    double batchSeconds = 0;
    {
        HiDBManager *manager = HiDBManager::openAt(home.filePath("batch.db"));
        MachineLogDao dao(manager);
        manager->useWriteAheadLog(); // as the program does
        QElapsedTimer timer;
        timer.start();
        dao.saveBatchMachineLog(records);
        batchSeconds = timer.nsecsElapsed() / 1e9;
        if (dao.selectCount() != kRecords)
            qFatal("batch save lost records");
    }
    double rawSeconds = 0;
    {
        HiDBManager *manager = HiDBManager::openAt(home.filePath("raw.db"));
        MachineLogDao schema(manager); // the same table and indexes, empty
        manager->useWriteAheadLog();
        rawSeconds = rawSingleTransaction(manager, records);
    }
    HiDBManager::closeAll();

    bench::print("save_batch_machine_log_records_per_s", kRecords / batchSeconds, "rec/s");
    bench::print("raw_single_transaction_records_per_s", kRecords / rawSeconds, "rec/s");
    bench::print("save_batch_vs_raw_ratio", rawSeconds / batchSeconds, "x");
    return 0;
}
