#pragma once

#include "model/machine_log_model.h"
#include "port/home_services.h"

#include <QObject>
#include <QStringList>
#include <functional>

class ColumnLayout;
class MachineDetailRefresh;
class MachineTableState;

// Getting machine data out: the selected machines as a spreadsheet, and one machine's live status reply as a
// text file, each into a folder the operator picks. A failure to write reaches the operator as an error alert;
// "导出成功" is shown only for a file that is complete on disk.
class ExportController : public QObject {
    Q_OBJECT
public:
    ExportController(HomeServices services, MachineTableState *table, ColumnLayout *columns,
                     MachineDetailRefresh *detail, QObject *parent = nullptr);

    // Action button "14": the selection with the table's columns as they are ordered and titled now.
    void exportSelection();
    // Asks for the folder, then writes `selection` with these columns (keys and their titles go together).
    void exportExcel(const QList<qint64> &selection, const QStringList &columnOrder, const QStringList &titles);
    // Row menu "导出日志": asks the machine for its status now, then for the folder, and writes the reply.
    void exportLog(qint64 id);
    // The folder the operator picks; `done` gets an empty text when the picker was cancelled.
    void pickDirectory(std::function<void(const QString &)> done);

signals:
    // An export ended: the file written, or empty when it was cancelled or failed (the operator was told).
    void exportEnded(const QString &path);

private:
    void writeWorkbook(const QString &folder, const QList<qint64> &selection, const QStringList &columnOrder,
                       const QStringList &titles);
    void writeLog(const QString &folder, const MachineLogModel &record, const QString &reply);
    void succeeded(const QString &path);
    void failed(const QString &reason);

    HomeServices m_services;
    MachineTableState *m_table;
    ColumnLayout *m_columns;
    MachineDetailRefresh *m_detail;
};
