/*
 * Writes one worksheet through libxlsxwriter in constant-memory mode. The constructor creates the
 * workbook, its only sheet and its only date format. Any failure there or in a later write is kept
 * in m_error, and from then on writeText, writeDateTime and save return false without calling the
 * library. save() closes the workbook into a hidden .part file beside the target, asks
 * ExportTarget::refusal about the target, then renames the part over it, removing the part on each
 * failure path. The destructor frees only a workbook that save() never took.
 */
#include "xlsx_sheet_writer.h"

#include "export_target.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

XlsxSheetWriter::XlsxSheetWriter(const QString &path) : m_path(path) {
    const QFileInfo target(path);
    // The part file is hidden by its leading dot and lives in the target's own folder, so the
    // final rename stays on one file system; eight characters of a random UUID keep two writers of
    // the same path apart, e.g. /data/out.xlsx gives /data/.out.xlsx.<8 chars>.part.
    m_partPath = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
                 QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".part");
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray partName = QFile::encodeName(m_partPath);
    m_workbook = workbook_new_opt(partName.constData(), &options);
    if (m_workbook)
        m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    if (m_sheet) {
        m_dateFormat = workbook_add_format(m_workbook);
        format_set_num_format(m_dateFormat, "yyyy-mm-dd hh:mm:ss");
    }
    // m_dateFormat is only created once both workbook and sheet exist, so a null format covers
    // every failure above; the error set here then blocks every write and save.
    if (!m_dateFormat)
        m_error = QStringLiteral("the workbook could not be created (out of memory?)");
}

XlsxSheetWriter::~XlsxSheetWriter() {
    // Not saved: the workbook is released without writing anything.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

bool XlsxSheetWriter::check(int result) {
    if (result == LXW_NO_ERROR)
        return true;
    // Only the first error is kept, so errorString() reports the failure that started the chain
    // rather than a later one.
    if (m_error.isEmpty())
        m_error = QString::fromUtf8(lxw_strerror(lxw_error(result)));
    return false;
}

bool XlsxSheetWriter::writeText(int row, int column, const QString &text) {
    if (!m_error.isEmpty())
        return false;
    const QByteArray utf8 = text.toUtf8();
    return check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), nullptr));
}

bool XlsxSheetWriter::writeDateTime(int row, int column, const QDateTime &time) {
    if (!m_error.isEmpty())
        return false;
    const QDate day = time.date();
    const QTime clock = time.time();
    // Milliseconds go into the seconds as a fraction: 12:30:05.250 is written as second 5.25.
    lxw_datetime value{day.year(),   day.month(),    day.day(),
                       clock.hour(), clock.minute(), clock.second() + clock.msec() / 1000.0};
    return check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value, m_dateFormat));
}

bool XlsxSheetWriter::save() {
    if (!m_workbook)
        return false;
    if (!m_error.isEmpty())
        return false; // the destructor releases it unwritten
    lxw_workbook *workbook = m_workbook;
    // m_workbook is cleared before workbook_close because the close frees the workbook in every
    // case, and the destructor must not free it a second time.
    m_workbook = nullptr;
    if (!check(workbook_close(workbook))) { // releases the workbook whatever happened
        QFile::remove(m_partPath);
        return false;
    }
    // Only a regular file is replaced: a device, FIFO, socket or folder at the path stays as it is.
    if (const std::optional<QString> refused = ExportTarget::refusal(m_path)) {
        // The target is checked only after the part file is complete, right before it would be
        // replaced.
        m_error = *refused;
        QFile::remove(m_partPath);
        return false;
    }
    // rename() replaces an existing file of that name in one step.
    if (std::rename(QFile::encodeName(m_partPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        // errno is read straight after the failed rename, before any other call can change it.
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(m_partPath);
        return false;
    }
    return true;
}
