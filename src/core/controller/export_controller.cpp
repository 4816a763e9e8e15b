/*
 * Exports machine data into a folder the operator picks, in two ways. exportSelection and
 * exportExcel write the selected machines as a spreadsheet. exportLog asks one machine for its
 * current status through the detail refresh and saves the reply as a text file. Both go through
 * pickDirectory, whose callback gets an empty folder on cancel, and once a folder has been asked
 * for, every outcome ends in one exportEnded signal. succeeded and failed are the shared endings:
 * each logs, alerts the operator and emits. The table state supplies the selection and the
 * temperature unit, the column layout supplies order and titles, and the DAO supplies the stored
 * records.
 */
#include "export_controller.h"

#include "app/export_file_names.h"
#include "app/export_target.h"
#include "app/logger.h"
#include "controller/column_layout.h"
#include "controller/machine_data_workbook.h"
#include "controller/machine_table_state.h"
#include "db/machine_log_dao.h"
#include "engine/machine_detail_refresh.h"
#include "port/ui_port.h"
#include "service/place_service.h"

#include <QDir>
#include <QFutureWatcher>
#include <QSaveFile>

ExportController::ExportController(HomeServices services, MachineTableState *table, ColumnLayout *columns,
                                   MachineDetailRefresh *detail, QObject *parent)
    : QObject(parent), m_services(services), m_table(table), m_columns(columns), m_detail(detail) {}

// The IPs are logged before the count check, so an empty selection still leaves a log line; with
// nothing selected the operator is alerted and no exportEnded is emitted.
void ExportController::exportSelection() {
    QStringList selected;
    for (const MachineLogModel &row : m_table->selectedMachines())
        selected << row.ip.value_or(QString());
    Logger::log(QStringLiteral("导出 multipleMap = [") + selected.join(QStringLiteral(", ")) + QLatin1Char(']'));
    if (m_table->selectedCount() == 0) {
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("请选择机器"));
        return;
    }
    exportExcel(m_table->selectedIds(), m_columns->columnOrder(),
                MachineDataWorkbook::titles(*m_columns, m_table->tempUnitLabel()));
}

void ExportController::exportExcel(const QList<qint64> &selection, const QStringList &columnOrder,
                                   const QStringList &titles) {
    // The lambda copies the selection, the order and the titles by value because it runs later,
    // when the picker answers; a cancel ends the export with an empty path.
    pickDirectory([=, this](const QString &folder) {
        if (folder.isEmpty()) {
            emit exportEnded(QString());
            return;
        }
        writeWorkbook(folder, selection, columnOrder, titles);
    });
}

void ExportController::writeWorkbook(const QString &folder, const QList<qint64> &selection,
                                     const QStringList &columnOrder, const QStringList &titles) {
    // Without a place service the farm part of the file name is empty; the current time in
    // milliseconds goes into the name as well.
    const QString farm = m_services.place ? m_services.place->currentPlaceName() : QString();
    const QString path = QDir(folder).filePath(ExportFileNames::machineData(farm, QDateTime::currentMSecsSinceEpoch()));
    MachineDataWorkbook book(path, columnOrder, titles, m_table->tempUnit());
    // Taken once, before the loop: the rows as they were selected, consulted only when the
    // database lookup for an id throws.
    const QList<MachineLogModel> snapshots = m_table->selectedMachines();
    for (qsizetype i = 0; i < selection.size(); ++i) {
        // The stored record as it is now; the row as it was selected when a scan has replaced it since.
        MachineLogModel record;
        try {
            record = m_services.machineDao->selectById(selection[i]);
        } catch (const std::exception &) {
            const auto kept = std::find_if(snapshots.cbegin(), snapshots.cend(),
                                           [&](const MachineLogModel &row) { return row.id == selection[i]; });
            // An id found neither in the database nor among the selected rows is skipped, so the
            // workbook can hold fewer rows than the selection.
            if (kept == snapshots.cend())
                continue;
            record = *kept;
        }
        // A failed append stops adding rows, but the workbook is still saved with what it holds;
        // only a failed save is reported as a failure.
        if (!book.append(record))
            break;
    }
    if (!book.save()) {
        failed(book.errorString());
        return;
    }
    succeeded(path);
}

// The record is read before anything else, so a machine whose record is gone ends the export with
// an alert and an empty exportEnded before any status request is made.
void ExportController::exportLog(qint64 id) {
    MachineLogModel record;
    try {
        record = m_services.machineDao->selectById(id);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("查询数据失败: ") + QString::fromUtf8(error.what()));
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("该机器记录已不存在"));
        emit exportEnded(QString());
        return;
    }
    auto *watcher = new QFutureWatcher<QString>(this);
    // The record is captured by value for the callback. The watcher is deleted later once its
    // result has been read, and an empty reply ends the export without asking for a folder.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, record] {
        const QString reply = watcher->result();
        watcher->deleteLater();
        if (reply.isEmpty()) {
            // Nothing to write: an empty file would read as a machine with nothing to say.
            Logger::log(QStringLiteral("导出日志失败, 机器未响应: ") + record.ip.value_or(QString()));
            m_services.ui->alert(QStringLiteral("错误"), UiText(QStringLiteral("机器未响应, 日志未导出"),
                                                                {{"ip", record.ip.value_or(QString())}}));
            emit exportEnded(QString());
            return;
        }
        pickDirectory([this, record, reply](const QString &folder) {
            if (folder.isEmpty()) {
                emit exportEnded(QString());
                return;
            }
            writeLog(folder, record, reply);
        });
    });
    // setFuture comes after connect, so a future that has already finished still reaches the
    // handler.
    watcher->setFuture(m_detail->refresh(record));
}

void ExportController::writeLog(const QString &folder, const MachineLogModel &record, const QString &reply) {
    const QString path = QDir(folder).filePath(ExportFileNames::machineLog(
        record.ip.value_or(QString()), record.dna.value_or(QString()), QDateTime::currentMSecsSinceEpoch()));
    // A path that ExportTarget refuses ends the export with the refusal text as the failure
    // reason, before any file is opened.
    if (const std::optional<QString> refused = ExportTarget::refusal(path)) {
        failed(*refused);
        return;
    }
    QSaveFile file(path); // complete or not there at all
    // If open, write or commit fails, no file is left at the path and the save file's error text
    // is reported.
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.toUtf8()) < 0 || !file.commit()) {
        failed(file.errorString());
        return;
    }
    succeeded(path);
}

// Every folder choice goes through here with the export title; the callback is moved into the UI
// port, which calls it when the operator answers.
void ExportController::pickDirectory(std::function<void(const QString &)> done) {
    m_services.ui->pickFolder(QStringLiteral("导出"), std::move(done));
}

void ExportController::succeeded(const QString &path) {
    Logger::log(QStringLiteral("导出成功, 文件路径: ") + path);
    m_services.ui->alert(QStringLiteral("导出成功"), UiText(QStringLiteral("导出文件路径"), {{"path", path}}));
    emit exportEnded(path);
}

void ExportController::failed(const QString &reason) {
    Logger::log(QStringLiteral("导出失败: ") + reason);
    m_services.ui->alert(QStringLiteral("错误"), UiText(QStringLiteral("导出失败"), {{"error", reason}}));
    emit exportEnded(QString());
}
