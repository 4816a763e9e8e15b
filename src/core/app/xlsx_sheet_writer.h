#pragma once

#include <QDateTime>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One worksheet of an XLSX workbook, written row after row. The library keeps one row in memory (the rows before
// it go to a temporary file), so rows must come in order. Nothing appears at `path` until save(): the workbook is
// written beside it under a temporary name and then renamed over it, so a failed save leaves no partial file and
// an older file of that name untouched. Only a regular file is replaced: anything else at `path` (a device, a FIFO,
// a socket, a folder) fails the save and stays as it is.
class XlsxSheetWriter {
public:
    explicit XlsxSheetWriter(const QString &path);
    ~XlsxSheetWriter();
    XlsxSheetWriter(const XlsxSheetWriter &) = delete;
    XlsxSheetWriter &operator=(const XlsxSheetWriter &) = delete;

    // Text is always written as a string cell: a value such as "=1+1" stays text, never a formula.
    bool writeText(int row, int column, const QString &text);
    // A date cell shown as "yyyy-mm-dd hh:mm:ss"; the time is taken as it is (local time), milliseconds kept.
    bool writeDateTime(int row, int column, const QDateTime &time);
    // Writes the workbook and releases it; false with errorString() set when anything failed on the way.
    bool save();
    QString errorString() const { return m_error; }

private:
    bool check(int result);

    QString m_path;
    QString m_partPath;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_dateFormat = nullptr;
    QString m_error;
};
