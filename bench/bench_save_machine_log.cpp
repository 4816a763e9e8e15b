// Stores 10,000 machine records through MachineLogDao::saveBatchMachineLog (chunks of 100, one transaction each)
// and, as the reference, the same rows with one prepared INSERT in a single transaction into a fresh table.
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRecords = 10000;

MachineLogModel realisticRecord(int i) {
    MachineLogModel m;
    const QStringList &names = MachineLogModel::fieldNames();
    for (int f = 1; f < names.size(); ++f) {
        if (MachineLogModel::isIntegerField(f))
            m.setValue(f, qint64(f % 2));
        else
            m.setValue(f, QStringLiteral("%1").arg((i * 131 + f * 17) % 100000));
    }
    m.placeId = QStringLiteral("7f7b0b2a4c1e4d8e9c0a1b2c3d4e5f60");
    m.ip = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256);
    m.dna = QStringLiteral("0123456789ab%1").arg(i, 8, 16, QLatin1Char('0'));
    m.ver = QStringLiteral("T21-2024.03.18-release");
    m.systemstatu = QStringLiteral("In Work");
    m.machineType = QStringLiteral("Tessel");
    m.pool1Url = QStringLiteral("stratum+tcp://pool.example.com:3333");
    m.worker = QStringLiteral("farm01.%1").arg(i);
    m.updateAt = 1760000000000 + i;
    m.execType = i % 50 == 0 ? std::optional<QString>("2") : std::nullopt;
    return m;
}

void print(const char *name, double value, const char *unit) {
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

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
    // Everything this program writes (database, key file, log) stays in a temporary home.
    QTemporaryDir home;
    for (const char *sub : {"home", "config", "data", "work"})
        QDir(home.path()).mkpath(sub);
    qputenv("HOME", (home.path() + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QDir::setCurrent(home.path() + "/work");
    QCoreApplication app(argc, argv);

    QList<MachineLogModel> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
        records << realisticRecord(i);

    double batchSeconds = 0;
    {
        HiDBManager *manager = HiDBManager::openAt(home.filePath("batch.db"));
        MachineLogDao dao(manager);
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
        rawSeconds = rawSingleTransaction(manager, records);
    }
    HiDBManager::closeAll();

    print("save_batch_machine_log_records_per_s", kRecords / batchSeconds, "rec/s");
    print("raw_single_transaction_records_per_s", kRecords / rawSeconds, "rec/s");
    print("save_batch_vs_raw_ratio", rawSeconds / batchSeconds, "x");
    return 0;
}
