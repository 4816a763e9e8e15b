#include "cli_export_command.h"

#include "app/control_text.h"
#include "app/export_target.h"
#include "app/temperature_unit.h"
#include "cli_selection.h"
#include "controller/column_layout.h"
#include "controller/machine_data_workbook.h"

#include <cstdio>

namespace CliExportCommand {
namespace {

int usageError(const QString &message) {
    std::fprintf(stderr, "rigwell-cli export: %s\n(see: rigwell-cli --help)\n",
                 qPrintable(ControlText::escaped(message)));
    return 2;
}

int failure(const QString &message) {
    std::fprintf(stderr, "rigwell-cli export: %s\n", qPrintable(ControlText::escaped(message)));
    return 1;
}

} // namespace

int run(const QStringList &args) {
    QString path;
    std::optional<QString> ips, search;
    bool all = false;
    for (qsizetype at = 0; at < args.size(); ++at) {
        const QString &arg = args[at];
        if (arg == QLatin1String("--ip") || arg == QLatin1String("--search")) {
            if (at + 1 >= args.size())
                return usageError(arg + QStringLiteral(" needs a value"));
            std::optional<QString> &slot = arg == QLatin1String("--ip") ? ips : search;
            if (slot)
                return usageError(arg + QStringLiteral(" is given twice"));
            slot = args[++at];
        } else if (arg == QLatin1String("--all")) {
            all = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            return usageError(QStringLiteral("unknown option ") + arg);
        } else if (!path.isEmpty()) {
            return usageError(QStringLiteral("give one file to write"));
        } else {
            path = arg;
        }
    }
    if (path.isEmpty())
        return usageError(QStringLiteral("give the file to write, such as machines.xlsx"));
    QString error;
    const std::optional<CliSelection> selection = CliSelection::fromOptions(ips, search, all, &error);
    if (!selection)
        return usageError(error);
    // Said before any work; the save checks again right before it puts the file in place.
    if (const std::optional<QString> refused = ExportTarget::refusal(path))
        return failure(*refused);

    ColumnLayout columns;
    columns.load();
    const std::optional<qint64> unit = TemperatureUnit::stored();
    MachineDataWorkbook book(path, columns.columnOrder(),
                             MachineDataWorkbook::titles(columns, TemperatureUnit::label(unit)), unit);
    bool written = true;
    const bool found = selection->forEachSelectedPage(
        [&](const QList<MachineLogModel> &rows) {
            for (const MachineLogModel &row : rows)
                written = written && book.append(row);
        },
        &error);
    if (!found)
        return failure(error); // the workbook is dropped unwritten
    if (!written || !book.save())
        return failure(QStringLiteral("%1 could not be written: %2").arg(path, book.errorString()));
    std::printf("%s\n", qPrintable(ControlText::escaped(
                            QStringLiteral("%1 machines exported to %2").arg(book.machineCount()).arg(path))));
    return 0;
}

} // namespace CliExportCommand
