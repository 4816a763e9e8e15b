// Exporting 65,536 machine records to XLSX (the spreadsheet export, constant-memory workbook) against writing the
// same rows as CSV: seconds for each, file sizes, the ratio, and the process's peak resident memory after the XLSX.
// Records are made a page of 2,000 at a time, as rigwell-cli export reads them; only the writing is timed.
//
//   bench_export [--records N]
#include "app/translation_library.h"
#include "bench_env.h"
#include "controller/column_layout.h"
#include "controller/machine_data_workbook.h"
#include "controller/machine_row_cells.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <functional>

namespace {

// Each page is built before its timer starts, so making records never counts; 65,536 records give
// 33 pages, the last holding 1,536.
constexpr int kPage = 2000;

// Hands the records over a page at a time, with the time spent in `write` only.
double timedPages(int records, const QString &placeId, const std::function<void(const MachineLogModel &)> &write) {
    // Only the loop that hands a page to `write` is timed, and the per-page times are summed into
    // the total.
    double seconds = 0;
    QList<MachineLogModel> page;
    for (int first = 0; first < records; first += kPage) {
        page.clear();
        // qMin stops the last page at `records`: with 65,536 records the page starting at 64,000
        // ends there.
        for (int i = first; i < qMin(records, first + kPage); ++i)
            page << bench::filledRecord(i, i % 65536, placeId);
        QElapsedTimer timer;
        timer.start();
        for (const MachineLogModel &record : page)
            write(record);
        seconds += bench::secondsOf(timer);
    }
    return seconds;
}

// A field is quoted only if it holds a comma, a quote or a newline; inside the quotes each quote
// is doubled, so a"b becomes "a""b".
QString csvField(const QString &text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// On Linux ru_maxrss is a high-water mark in kilobytes, so dividing by 1024 gives megabytes, and
// the figure can only grow over the process's life.
double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home;
    QCoreApplication app(argc, argv);
    TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en"));
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--records"));
    const int records = at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : 65536;
    const QString placeId = QStringLiteral("benchfarm");

    const QStringList order = HiConstant::initialColumnOrder();
    ColumnLayout layout;
    QStringList titles;
    for (const QString &key : order)
        titles << layout.getColumnName(key, QStringLiteral(" °C "));

    const QString xlsxPath = home.filePath(QStringLiteral("export.xlsx"));
    MachineDataWorkbook book(xlsxPath, order, titles, 1);
    bool ok = true;
    // The && stops calling append after the first failure, but the remaining pages are still built
    // and timed.
    double xlsxSeconds = timedPages(records, placeId, [&](const MachineLogModel &m) { ok = ok && book.append(m); });
    QElapsedTimer saving;
    saving.start();
    // Saving finishes the workbook, so its time is added to the XLSX total.
    ok = ok && book.save();
    xlsxSeconds += bench::secondsOf(saving);
    if (!ok) {
        std::fprintf(stderr, "the workbook failed: %s\n", qPrintable(book.errorString()));
        return 1;
    }
    // Read before the CSV is written, so the peak reflects the XLSX export and everything before
    // it, not the CSV work.
    const double xlsxPeak = peakResidentMegabytes();

    // The same rows and cells as text, the scan time as its displayed date.
    const QString csvPath = home.filePath(QStringLiteral("export.csv"));
    // QSaveFile writes to a temporary file that replaces the target only on commit, and the commit
    // time is added to the CSV total.
    QSaveFile csv(csvPath);
    if (!csv.open(QIODevice::WriteOnly))
        return 1;
    QList<MachineRowCells::Column> columns;
    for (const QString &key : order)
        columns << MachineRowCells::column(key);
    // The header line is timed too, matching the titles the workbook received.
    QElapsedTimer header;
    header.start();
    QStringList fields;
    for (const QString &title : titles)
        fields << csvField(title);
    csv.write((fields.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    double csvSeconds = bench::secondsOf(header);
    qint64 row = 0;
    csvSeconds += timedPages(records, placeId, [&](const MachineLogModel &m) {
        // The counter is raised before use, so the first data row passes 1 to cellValue.
        ++row;
        QStringList cells;
        cells.reserve(columns.size());
        for (const MachineRowCells::Column &column : columns) {
            const QVariant value = MachineRowCells::cellValue(m, column, row, 1);
            // Each cell goes through the same display text the export shows before it is quoted
            // for CSV.
            cells << csvField(MachineRowCells::displayText(column.key, value));
        }
        csv.write((cells.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    });
    QElapsedTimer committing;
    committing.start();
    if (!csv.commit())
        return 1;
    csvSeconds += bench::secondsOf(committing);

    bench::print("export_records", records, "count", 0);
    bench::print("export_xlsx_s", xlsxSeconds, "s", 3);
    bench::print("export_xlsx_mb", QFileInfo(xlsxPath).size() / 1048576.0, "MB");
    bench::print("export_xlsx_peak_rss_mb", xlsxPeak, "MB");
    bench::print("export_csv_s", csvSeconds, "s", 3);
    bench::print("export_csv_mb", QFileInfo(csvPath).size() / 1048576.0, "MB");
    // Above 1 means the XLSX export took longer than the CSV for the same rows.
    bench::print("export_xlsx_vs_csv_time_ratio", xlsxSeconds / csvSeconds, "ratio", 2);
    bench::print("export_xlsx_vs_csv_size_ratio", double(QFileInfo(xlsxPath).size()) / QFileInfo(csvPath).size(),
                 "ratio", 2);
    return 0;
}
