// A 2,000-row page of the machine table over a store of 65,536 records: the bare page query, the page load as the
// table does it (MachineTableState::loadPage, whose reload rebuilds every cell of MachineTableModel) and the sort of
// the page by address and by hash rate, each quoted also as a ratio to the bare query of the same run; and the grid's
// fitting of its column widths to the rows in view, as a ratio to the page load.
#include "bench_env.h"
#include "controller/column_layout.h"
#include "controller/machine_row_cells.h"
#include "controller/machine_table_state.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "home/machine_grid_view.h"
#include "home/machine_table_model.h"

#include <QApplication>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kRecords = 65536;
constexpr int kPageSize = 2000;
constexpr int kMiddlePage = kRecords / kPageSize / 2;
constexpr int kRepeats = 7;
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
double medianMs(const std::function<void()> &work, const std::function<void()> &prepare = {}) {
    std::vector<double> samples;
    for (int r = 0; r < kRepeats; ++r) {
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

    int rowsSeen = 0;
    const double queryFirstMs = medianMs([&] { rowsSeen = int(dao.getMachineLogList(kPlaceId, 1, kPageSize).size()); });
    const double queryMiddleMs = medianMs([&] { dao.getMachineLogList(kPlaceId, kMiddlePage, kPageSize); });
    if (rowsSeen != kPageSize)
        qFatal("the page query gave %d rows", rowsSeen);

    MachineTableState state(&dao, [] { return kPlaceId; });
    state.setRowsPerPage(kPageSize);
    state.setPageIndex(1);
    ColumnLayout layout;
    layout.load();
    MachineTableModel model(&state, &layout);

    // loadPage emits rowsReloaded, on which the model builds every cell again.
    const double loadMs = medianMs([&] { state.loadPage(1, kPageSize); });
    if (model.rowCount() != kPageSize)
        qFatal("the model holds %d rows", model.rowCount());
    const double rebuildMs = medianMs([&] { model.reload(); });

    // Column 0 drops the sort and restores the order of the load, so every timed sort starts from the same rows.
    const auto unsorted = [&] { model.sort(MachineTableModel::checkColumn); };
    const double sortIpMs = medianMs([&] { model.sort(model.columnOf(QStringLiteral("ip"))); }, unsorted);
    if (!isAscending(model, QStringLiteral("ip")))
        qFatal("the page is not sorted by address");
    const double sortHashMs = medianMs([&] { model.sort(model.columnOf(QStringLiteral("ghsspd"))); }, unsorted);
    if (!isAscending(model, QStringLiteral("ghsspd")))
        qFatal("the page is not sorted by hash rate");
    const double sortHashDescMs =
        medianMs([&] { model.sort(model.columnOf(QStringLiteral("ghsspd")), Qt::DescendingOrder); }, unsorted);

    // The grid sizes its columns from the rows in view after every load: the delegate measures each cell as drawn.
    MachineGridView grid(&state, &layout);
    grid.resize(1300, 700);
    grid.show();
    const double fitMs = medianMs([&] { grid.resizeColumnsToVisibleRows(); });

    bench::print("table_page_rows", kPageSize, "count", 0);
    bench::print("table_page_query_first_ms", queryFirstMs, "ms");
    bench::print("table_page_query_middle_ms", queryMiddleMs, "ms");
    bench::print("table_page_load_and_build_ms", loadMs, "ms");
    bench::print("table_page_build_only_ms", rebuildMs, "ms");
    bench::print("table_page_sort_ip_ms", sortIpMs, "ms");
    bench::print("table_page_sort_ghsspd_ms", sortHashMs, "ms");
    bench::print("table_page_sort_ghsspd_desc_ms", sortHashDescMs, "ms");
    bench::print("table_page_fit_columns_ms", fitMs, "ms");
    bench::print("table_page_fit_columns_vs_load_ratio", fitMs / loadMs, "ratio", 3);
    bench::print("table_page_load_vs_query_ratio", loadMs / queryFirstMs, "ratio");
    bench::print("table_page_build_vs_query_ratio", rebuildMs / queryFirstMs, "ratio");
    bench::print("table_page_sort_ip_vs_query_ratio", sortIpMs / queryFirstMs, "ratio", 3);
    bench::print("table_page_sort_ghsspd_vs_query_ratio", sortHashMs / queryFirstMs, "ratio", 3);
    return 0;
}
