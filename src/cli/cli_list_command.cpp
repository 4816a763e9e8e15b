#include "cli_list_command.h"

#include "app/translation_library.h"
#include "cli_output.h"
#include "cli_record_json_writer.h"
#include "cli_selection.h"

#include <cstdio>

namespace {

QString cell(const std::optional<QString> &value) {
    return value.value_or(QString());
}

} // namespace

QString ListCommand::usage() const {
    return QStringLiteral("  list [--search TEXT] [--json]\n"
                          "                               print the current farm's machines; TEXT is part of an "
                          "address,\n"
                          "                               or several exact addresses separated by commas\n");
}

int ListCommand::run(const CliContext &context) {
    const QString search = context.args.value(QStringLiteral("search")).value_or(QString());
    // The machines are printed a page at a time as they are read; a farm of any size takes the memory of a page.
    if (context.args.has(QStringLiteral("json"))) {
        // The array as QJsonDocument would write it whole: "[", the elements joined by ",\n" each on lines of
        // their own, "]". JSON escapes control characters inside its strings itself.
        const IndentedRecordWriter writer;
        QByteArray text("[");
        bool first = true;
        CliSelection::forEachPage(search, [&](const QList<MachineLogModel> &page) {
            for (const MachineLogModel &machine : page) {
                text += first ? "\n" : ",\n";
                writer.append(machine, text);
                first = false;
            }
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            text.resize(0); // keeps its capacity for the next page
        });
        text += "\n]\n";
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    const QString format = QStringLiteral("%1 %2 %3 %4 %5 %6 %7");
    CliOutput::line(format.arg("IP", -16)
                        .arg("MODEL", -18)
                        .arg("FAMILY", -10)
                        .arg("TH/S", 8)
                        .arg("TEMP", 6)
                        .arg("ALERT", -6)
                        .arg("DNA"));
    qsizetype count = 0;
    CliSelection::forEachPage(search, [&](const QList<MachineLogModel> &page) {
        for (const MachineLogModel &m : page)
            CliOutput::line(format.arg(cell(m.ip), -16)
                                .arg(cell(m.type), -18)
                                .arg(Translate::text(cell(m.machineType)), -10)
                                .arg(cell(m.ghsspd), 8)
                                .arg(cell(m.temp), 6)
                                .arg(cell(m.execType), -6)
                                .arg(cell(m.dna)));
        count += page.size();
    });
    CliOutput::line(QStringLiteral("%1 machines").arg(count));
    return 0;
}
