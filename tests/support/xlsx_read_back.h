#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace rigwell::test {

// Reads a workbook back with a reader that is not ours (Debian's python3-openpyxl), as a spreadsheet program would.
// Each row of the first sheet is an array of cells; a cell is null when empty, else {"type", "value", "format"}:
// type "s" text, "n" number, "d" date (value in ISO form "yyyy-mm-ddThh:mm:ss.ffffff"), "f" formula.
// `error` gets the reader's complaint when the file cannot be opened.
inline QJsonArray readXlsxRows(const QString &path, QString *error) {
    static const char *script = R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = []
for row in sheet.iter_rows():
    cells = []
    for c in row:
        if c.value is None:
            cells.append(None)
        else:
            value = c.value.isoformat(timespec='microseconds') if c.data_type == 'd' else c.value
            cells.append({'type': c.data_type, 'value': value, 'format': c.number_format})
    rows.append(cells)
json.dump(rows, sys.stdout)
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError()) + python.errorString() +
                 QStringLiteral(" (the reader is python3-openpyxl: make deps installs it)");
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// The text of a cell as read back: a text cell's value, "" for an empty cell.
inline QString cellText(const QJsonArray &rows, int row, int column) {
    const QJsonValue cell = rows.at(row).toArray().at(column);
    return cell.isObject() ? cell.toObject().value(QStringLiteral("value")).toVariant().toString() : QString();
}

} // namespace rigwell::test
