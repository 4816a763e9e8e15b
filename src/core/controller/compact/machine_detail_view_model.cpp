#include "machine_detail_view_model.h"

#include "app/logger.h"
#include "db/machine_log_dao.h"
#include "engine/machine_detail_refresh.h"
#include "port/ui_port.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <exception>

MachineDetailViewModel::MachineDetailViewModel(const MachineLogModel &record, MachineDetailRefresh *refresh,
                                               MachineLogDao *machineDao, UiPort *ui, QObject *parent)
    : QObject(parent), m_record(record), m_refresh(refresh), m_machineDao(machineDao), m_ui(ui) {}

QList<QPair<QString, QString>> MachineDetailViewModel::fields() const {
    QList<QPair<QString, QString>> rows;
    const QStringList &names = MachineLogModel::fieldNames();
    for (int index = 0; index < names.size(); ++index) {
        const QVariant value = m_record.value(index);
        QString text;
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
    if (m_refreshing)
        return;
    m_refreshing = true;
    emit changed();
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
        try {
            m_record = m_machineDao->selectById(m_record.id.value_or(0));
        } catch (const std::exception &error) {
            Logger::log(QStringLiteral("查询数据失败: ") + QString::fromUtf8(error.what()));
        }
        m_rawText = reply;
        emit changed();
    });
    watcher->setFuture(m_refresh->refresh(m_record));
}
