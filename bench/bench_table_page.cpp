// A 2,000-row page of the machine table over a store of 65,536 records, first, middle and last page: the page load
// as the table does it (MachineTableState::loadPage, on which MachineTableModel reloads) plus a sort of the page by
// address, against the way the table did it before (every column read, the farm sorted by the query, every cell
// built and formatted at load, sort values parsed at each comparison), run on the same store and quoted as a
// ratio; the bare page query, the sorts alone, and the grid's fitting of its column widths to the rows in view.
#include "bench_env.h"
#include "controller/column_layout.h"
#include "controller/machine_row_cells.h"
#include "controller/machine_table_state.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "home/machine_grid_view.h"
#include "home/machine_table_model.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kRecords = 65536;
constexpr int kPageSize = 2000;
constexpr int kMiddlePage = kRecords / kPageSize / 2;
constexpr int kLastPage = (kRecords + kPageSize - 1) / kPageSize;
constexpr int kRepeats = 5;
const QString kPlaceId = QStringLiteral("7f7b0b2a4c1e4d8e9c0a1b2c3d4e5f60");

// A record as a scan stores it: every field filled, addresses in no particular order against the ids,
// one machine in fifty with an alert code.
MachineLogModel scannedRecord(int i) {
    const int host = int((qint64(i) * 40503) % kRecords); // an odd multiplier permutes 0..65535
    MachineLogModel m = bench::filledRecord(i, host, kPlaceId);
    m.ghsspd = QString::number(90000.0 + (i * 7919) % 20000 + (i % 100) / 100.0, 'f', 2);
    m.machineType = i % 10 == 0 ? QStringLiteral("蚂蚁矿机") : QStringLiteral("Tessel");
    m.elapsed = QString::number(3600 + i * 37);
    return m;
}

// The median of `repeats` timings of `work`, in milliseconds; `prepare` runs untimed before each.
double medianMs(const std::function<void()> &work, const std::function<void()> &prepare = {}, int repeats = kRepeats) {
    std::vector<double> samples;
    for (int r = 0; r < repeats; ++r) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(bench::millisecondsOf(timer));
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// True when the model's rows are in ascending order of the column's raw values, as the sort compares them.
bool isAscending(const MachineTableModel &model, const QString &key) {
    const int column = model.columnOf(key);
    for (int row = 1; row < model.rowCount(); ++row) {
        const QVariant before = model.index(row - 1, column).data(MachineTableModel::RawValueRole);
        if (MachineRowCells::compare(key, before, model.index(row, column).data(MachineTableModel::RawValueRole)) > 0)
            return false;
    }
    return true;
}

// The table's page as it was built before: the query read every column and ordered the whole farm (there was no
// index in page order, hence NOT INDEXED here), the model built and formatted every cell of every row at load, and
// the sort parsed both values at each comparison.
namespace before {

QList<MachineLogModel> query(QSqlDatabase db, int page) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM tb_machine_log NOT INDEXED WHERE placeId = ? ORDER BY CASE WHEN "
                                 "execType IS NOT NULL AND execType != '' THEN 0 ELSE 1 END, id ASC LIMIT ? OFFSET ?"));
    query.bindValue(0, kPlaceId);
    query.bindValue(1, kPageSize);
    query.bindValue(2, qint64(kPageSize) * (page - 1));
    if (!query.exec())
        qFatal("the former page query failed");
    const QStringList &names = MachineLogModel::fieldNames();
    QList<int> columns;
    for (const QString &name : names)
        columns << query.record().indexOf(name);
    QList<MachineLogModel> rows;
    while (query.next()) {
        MachineLogModel m;
        for (int f = 0; f < names.size(); ++f) {
            const QVariant value = query.value(columns[f]);
            m.setValue(f, value.isNull() ? QVariant() : value);
        }
        rows << m;
    }
    return rows;
}

struct Row {
    int recordIndex;
    QList<QVariant> raw;
    QStringList display;
};

QList<Row> build(const QList<MachineLogModel> &records, const QStringList &columns, int page) {
    QList<Row> rows;
    for (int i = 0; i < records.size(); ++i) {
        Row row{i, {}, {}};
        for (const QString &key : columns) {
            const QVariant value =
                MachineRowCells::cellValue(records[i], key, MachineRowCells::rowNumber(page, kPageSize, i), 1);
            row.raw << value;
            row.display << (key == QLatin1String("ip") ? MachineRowCells::addressOf(value.toString())
                                                       : MachineRowCells::displayText(key, value));
        }
        rows << row;
    }
    return rows;
}

void sort(QList<Row> &rows, const QStringList &columns, const QString &key) {
    const int cell = int(columns.indexOf(key));
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        return MachineRowCells::compare(key, a.raw[cell], b.raw[cell]) < 0;
    });
}

} // namespace before

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    MachineLogDao dao(HiDBManager::openAt(home.filePath(QStringLiteral("machines.db"))));
    HiDBManager::openAt(home.filePath(QStringLiteral("machines.db")))->useWriteAheadLog(); // as the program does
    {
        QList<MachineLogModel> records;
        records.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i)
            records << scannedRecord(i);
        QElapsedTimer timer;
        timer.start();
        dao.saveBatchMachineLog(records);
        bench::print("table_store_records", kRecords, "count", 0);
        bench::print("table_store_records_per_s", kRecords / bench::secondsOf(timer), "rec/s", 0);
    }

    // The bare page query, every field of the record, and the query as the table now runs it, with the fields the
    // table reads.
    const double queryFirstMs = medianMs([&] { dao.getMachineLogList(kPlaceId, 1, kPageSize); });
    const double queryLastMs = medianMs([&] { dao.getMachineLogList(kPlaceId, kLastPage, kPageSize); });
    const QStringList pageFields = MachineRowCells::recordFields();
    const double queryFieldsFirstMs =
        medianMs([&] { dao.getMachineLogList(kPlaceId, 1, kPageSize, QString(), pageFields); });
    const double queryFieldsLastMs =
        medianMs([&] { dao.getMachineLogList(kPlaceId, kLastPage, kPageSize, QString(), pageFields); });
    const bool sortedByIndex = !dao.explainPageQuery(kPlaceId, kLastPage, kPageSize).join(' ').contains("TEMP B-TREE");

    MachineTableState state(&dao, [] { return kPlaceId; });
    state.setRowsPerPage(kPageSize);
    state.setPageIndex(1);
    ColumnLayout layout;
    layout.load();
    MachineTableModel model(&state, &layout);
    const QStringList columns = layout.columnOrder();
    const int ipColumn = model.columnOf(QStringLiteral("ip"));
    QSqlDatabase db = HiDBManager::openAt(home.filePath(QStringLiteral("machines.db")))->database();

    // Load plus sort by address, first, middle and last page, now and as before. Column 0 drops the sort before each
    // timed run (untimed), so every load starts unsorted and the sort is timed with it.
    const auto unsorted = [&] { model.sort(MachineTableModel::checkColumn); };
    struct PageRun {
        const char *name;
        int page;
    };
    for (const PageRun &run : {PageRun{"first", 1}, PageRun{"middle", kMiddlePage}, PageRun{"last", kLastPage}}) {
        const int expectedRows = qMin(kPageSize, kRecords - (run.page - 1) * kPageSize);
        const double nowMs = medianMs(
            [&] {
                state.setPageIndex(run.page);
                state.loadPage(run.page, kPageSize);
                model.sort(ipColumn);
            },
            unsorted);
        if (model.rowCount() != expectedRows || !isAscending(model, QStringLiteral("ip")))
            qFatal("page %d: %d rows, or not sorted by address", run.page, model.rowCount());
        int beforeRows = 0;
        const double beforeMs = medianMs(
            [&] {
                QList<before::Row> rows = before::build(before::query(db, run.page), columns, run.page);
                before::sort(rows, columns, QStringLiteral("ip"));
                beforeRows = int(rows.size());
            },
            {}, 3);
        if (beforeRows != expectedRows)
            qFatal("the former page %d gave %d rows", run.page, beforeRows);
        const QByteArray name = QByteArray("table_page_") + run.name;
        bench::print(name + "_load_and_sort_ms", nowMs, "ms");
        bench::print(name + "_load_and_sort_before_ms", beforeMs, "ms");
        bench::print(name + "_load_and_sort_vs_before_ratio", nowMs / beforeMs, "ratio", 3);
    }

    // The load alone, the sorts alone.
    state.setPageIndex(1);
    const double loadMs = medianMs([&] { state.loadPage(1, kPageSize); }, unsorted);
    const double sortIpMs = medianMs([&] { model.sort(ipColumn); }, unsorted);
    if (!isAscending(model, QStringLiteral("ip")))
        qFatal("the page is not sorted by address");
    const double sortHashMs = medianMs([&] { model.sort(model.columnOf(QStringLiteral("ghsspd"))); }, unsorted);
    if (!isAscending(model, QStringLiteral("ghsspd")))
        qFatal("the page is not sorted by hash rate");
    const double sortHashDescMs =
        medianMs([&] { model.sort(model.columnOf(QStringLiteral("ghsspd")), Qt::DescendingOrder); }, unsorted);

    // The grid sizes its columns from the rows in view after every load: the delegate measures each cell as drawn,
    // which is where those rows' cells are built now.
    MachineGridView grid(&state, &layout);
    grid.resize(1300, 700);
    grid.show();
    const double fitMs = medianMs([&] { grid.resizeColumnsToVisibleRows(); });
    const double loadAndFitMs = medianMs([&] {
        state.loadPage(1, kPageSize);
        grid.resizeColumnsToVisibleRows();
    });

    bench::print("table_page_rows", kPageSize, "count", 0);
    bench::print("table_page_query_sorted_by_index", sortedByIndex ? 1 : 0, "bool", 0);
    bench::print("table_page_query_every_field_first_ms", queryFirstMs, "ms");
    bench::print("table_page_query_every_field_last_ms", queryLastMs, "ms");
    bench::print("table_page_query_table_fields_first_ms", queryFieldsFirstMs, "ms");
    bench::print("table_page_query_table_fields_last_ms", queryFieldsLastMs, "ms");
    bench::print("table_page_load_ms", loadMs, "ms");
    bench::print("table_page_sort_ip_ms", sortIpMs, "ms");
    bench::print("table_page_sort_ghsspd_ms", sortHashMs, "ms");
    bench::print("table_page_sort_ghsspd_desc_ms", sortHashDescMs, "ms");
    bench::print("table_page_fit_columns_ms", fitMs, "ms");
    bench::print("table_page_load_and_fit_columns_ms", loadAndFitMs, "ms");
    bench::print("table_page_fit_columns_vs_load_ratio", fitMs / loadMs, "ratio", 3);
    return 0;
}
