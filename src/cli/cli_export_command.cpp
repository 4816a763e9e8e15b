/*
 * Implements the `export` command, which checks its arguments, the selection and the target path
 * before any work, then streams the selected machines page by page into a workbook and saves it.
 * The workbook takes its column order and titles from the stored table layout and the stored
 * temperature unit, so the file matches the window's table. Every failure returns before the save,
 * so only the success path creates the file.
 */
#include "cli_export_command.h"

#include "app/export_target.h"
#include "app/temperature_unit.h"
#include "cli_output.h"
#include "cli_selection.h"
#include "controller/column_layout.h"
#include "controller/machine_data_workbook.h"

QString ExportCommand::usage() const {
    return QStringLiteral(
        "  export FILE.xlsx             write the machines to a spreadsheet: the table's columns in their order,\n"
        "                               the scan time as a date, every other value as the miner sent it\n");
}

QList<QCommandLineOption> ExportCommand::options() const {
    return CliSelection::options();
}

int ExportCommand::run(const CliContext &context) {
    const CliArguments &args = context.args;
    // Option problems come first, so a bad option is reported even when the file word is also
    // missing.
    if (const std::optional<QString> problem = args.firstProblem())
        return CliOutput::usageError(name(), *problem);
    // Exactly one word is accepted; none is caught below by the empty path.
    if (args.words().size() > 1)
        return CliOutput::usageError(name(), QStringLiteral("give one file to write"));
    const QString path = args.word(0);
    if (path.isEmpty())
        return CliOutput::usageError(name(), QStringLiteral("give the file to write, such as machines.xlsx"));
    QString error;
    const std::optional<CliSelection> selection = CliSelection::fromArguments(args, &error);
    if (!selection)
        return CliOutput::usageError(name(), error);
    // Said before any work; the save checks again right before it puts the file in place.
    if (const std::optional<QString> refused = ExportTarget::refusal(path))
        return CliOutput::failure(name(), *refused);

    // load() must run before columnOrder() and titles() are read, or the workbook gets the default
    // layout instead of the stored one.
    ColumnLayout columns;
    columns.load();
    const std::optional<qint64> unit = TemperatureUnit::stored();
    MachineDataWorkbook book(path, columns.columnOrder(),
                             MachineDataWorkbook::titles(columns, TemperatureUnit::label(unit)), unit);
    // Once one append fails, `written && book.append(row)` short-circuits, so no further rows are
    // appended after the first failure.
    bool written = true;
    const bool found = selection->forEachSelectedPage(
        [&](const QList<MachineLogModel> &rows) {
            for (const MachineLogModel &row : rows)
                written = written && book.append(row);
        },
        &error);
    // Nothing matched or the machines could not be read; save() is never called, so no file
    // appears at the path.
    if (!found)
        return CliOutput::failure(name(), error); // the workbook is dropped unwritten
    if (!written || !book.save())
        return CliOutput::failure(name(), QStringLiteral("%1 could not be written: %2").arg(path, book.errorString()));
    // The count is the workbook's own count of appended machines, not the number of rows selected.
    CliOutput::line(QStringLiteral("%1 machines exported to %2").arg(book.machineCount()).arg(path));
    return 0;
}
