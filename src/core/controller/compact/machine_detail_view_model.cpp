/*
 * Holds one machine record for the narrow layout's detail page and refreshes it through the home
 * controller's asynchronous detail refresh. The reply decides whether the record is read back and
 * the raw text replaced. changed is emitted both when a refresh starts and when it ends, so the
 * page can show isRefreshing.
 */
#include "machine_detail_view_model.h"

#include "app/logger.h"
#include "controller/pc_home_controller.h"
#include "engine/machine_detail_refresh.h"
#include "port/ui_port.h"

#include <QDateTime>
#include <QFutureWatcher>

MachineDetailViewModel::MachineDetailViewModel(const MachineLogModel &record, PcHomeController &home, UiPort *ui,
                                               QObject *parent)
    : QObject(parent), m_record(record), m_home(home), m_ui(ui) {}

QList<QPair<QString, QString>> MachineDetailViewModel::fields() const {
    QList<QPair<QString, QString>> rows;
    const QStringList &names = MachineLogModel::fieldNames();
    for (int index = 0; index < names.size(); ++index) {
        const QVariant value = m_record.value(index);
        QString text;
        // updateAt holds epoch milliseconds, shown in local time. An invalid value of any field
        // leaves its text empty.
        if (value.isValid() && names[index] == QLatin1String("updateAt"))
            text = QDateTime::fromMSecsSinceEpoch(value.toLongLong()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (value.isValid())
            text = value.toString();
        rows.append({names[index], text});
    }
    return rows;
}

void MachineDetailViewModel::showValue(const QString &value) {
    Logger::log(QStringLiteral("内容: ") + value);
    m_ui->alert(UiText(QStringLiteral("内容")), UiText(value));
}

void MachineDetailViewModel::refresh() {
    // A tap while a refresh is running is ignored, so there is at most one watcher at a time.
    if (m_refreshing)
        return;
    m_refreshing = true;
    emit changed();
    // Parented to this object, and freed by deleteLater once its result has been read.
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QString reply = watcher->result();
        m_refreshing = false;
        if (reply.isEmpty()) {
            // Silent, or a reply that made no record: nothing was stored, the old values stay.
            m_ui->alert(UiText(QStringLiteral("提示")), UiText(QStringLiteral("未连接到机器请稍后再试")));
            emit changed();
            return;
        }
        // A failed read is logged by the controller and keeps the record shown.
        if (const std::optional<MachineLogModel> stored = m_home.machineById(m_record.id.value_or(0)))
            m_record = *stored;
        m_rawText = reply;
        emit changed();
    });
    watcher->setFuture(m_home.detailRefresh().refresh(m_record));
}
