/*
 * Queries one miner again and rewrites its stored record. refresh picks the command set by the
 * record's family, and ask sends those commands one by one on a pool thread. onMainThread waits
 * for the replies with a watcher and runs a parse-and-store step on this object's thread. finish
 * then adds alerts, saves the record and emits stored. The future resolves to the raw stats reply,
 * or to empty text when the miner was silent, its first reply did not parse, or the save failed.
 */
#include "machine_detail_refresh.h"

#include "app/logger.h"
#include "db/machine_log_dao.h"
#include "engine/alert_evaluator.h"
#include "engine/scan_ingestion.h"
#include "miner/antminer_stats_parser.h"
#include "miner/parse_machine_log_utils.h"
#include "miner/tcp_utils.h"
#include "model/miner_family.h"
#include "service/place_service.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent>

namespace {

// The identity fields come from the stored record, so the save lands on its row.
void copyIdentity(MachineLogModel &fresh, const MachineLogModel &old) {
    fresh.ip = old.ip;
    fresh.placeId = old.placeId;
    fresh.id = old.id;
    fresh.machineType = old.machineType;
}

// Runs one step of the refresh; a failure is logged with its prefix and the refresh goes on.
template <typename Step> void tryStep(const char *failurePrefix, Step step) {
    try {
        step();
    } catch (const std::exception &error) {
        Logger::log(QString::fromUtf8(failurePrefix) + QString::fromUtf8(error.what()));
    }
}

} // namespace

MachineDetailRefresh::MachineDetailRefresh(PlaceService *place, MachineLogDao *machineDao, QObject *parent)
    : QObject(parent), m_place(place), m_machineDao(machineDao) {}

QFuture<QString> MachineDetailRefresh::refresh(const MachineLogModel &record) {
    // Every family but Antminer, including an unknown machine type, takes the generic command set.
    if (MinerFamilies::familyOf(record.machineType.value_or(QString())) == MinerFamily::Antminer)
        return getNewMachineDetailAntminer(record);
    return getNewMachineDetail(record);
}

QFuture<QStringList> MachineDetailRefresh::ask(const QString &ip, const QStringList &commands) const {
    // Copied into locals so the pool thread reads no member; a later setPort or setTimeoutMs does
    // not reach a request already running.
    const int port = m_port;
    const int timeoutMs = m_timeoutMs;
    return QtConcurrent::run([ip, commands, port, timeoutMs] {
        QStringList replies;
        for (const QString &command : commands) {
            // A silent command adds empty text, so replies stays aligned with commands by index.
            replies << TcpUtils::sendTcpRequest(ip, port, command, timeoutMs, timeoutMs).value_or(QString());
            // Only the first reply is tested. Silence there gives a one-element list, while later
            // silences keep the loop going.
            if (replies.first().isEmpty())
                break; // a silent miner is not asked the rest
        }
        return replies;
    });
}

QFuture<QString> MachineDetailRefresh::onMainThread(const QFuture<QStringList> &replies,
                                                    const std::function<QString(const QStringList &)> &store) {
    // A watcher's finished signal, not a continuation: it always reaches this thread's event loop.
    auto promise = std::make_shared<QPromise<QString>>();
    // The promise is shared with the slot, which outlives this call, and is started so the future
    // reports running until the slot finishes it.
    QFuture<QString> result = promise->future();
    promise->start();
    auto *watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, promise, store] {
        promise->addResult(store(watcher->result()));
        promise->finish();
        watcher->deleteLater();
    });
    // The future is set after the connection is made, so its finish is not missed.
    watcher->setFuture(replies);
    return result;
}

QFuture<QString> MachineDetailRefresh::getNewMachineDetail(const MachineLogModel &record) {
    static const QStringList commands{QStringLiteral("estats"), QStringLiteral("{\"command\":\"version\"}"),
                                      QStringLiteral("{\"command\":\"pools\"}"), QStringLiteral("ascset|0,ip")};
    return onMainThread(ask(record.ip.value_or(QString()), commands), [this, record](const QStringList &replies) {
        // value() gives empty text for any index the shortened list lacks.
        const QString stats = replies.value(0);
        if (stats.isEmpty())
            return QString();
        MachineLogModel fresh;
        try {
            // parse returns a whole new model, so the identity is copied after it. The Antminer
            // path fills an existing model, so it copies before.
            fresh = ParseMachineLogUtils::parse(stats);
        } catch (const std::exception &error) {
            Logger::log(QStringLiteral("解析机器数据出现异常: ") + QString::fromUtf8(error.what()));
            return QString();
        }
        copyIdentity(fresh, record);
        // The version, pools and IP replies are optional: each one that is missing or throws is
        // skipped, and the record is still saved.
        tryStep("解析Version日志数据出现异常, 继续 - ", [&] {
            if (!replies.value(1).isEmpty())
                ScanIngestion::applyVersion(fresh, replies.value(1));
        });
        ScanIngestion::PoolUsers users;
        tryStep("解析Pools日志数据出现异常, 继续 - ", [&] {
            if (!replies.value(2).isEmpty())
                ScanIngestion::applyTesselPools(fresh, replies.value(2), users);
        });
        tryStep("解析IP日志数据出现异常, 继续 - ", [&] {
            if (!replies.value(3).isEmpty())
                ParseMachineLogUtils::applyIpSettings(fresh, replies.value(3));
        });
        return finish(fresh, users) ? stats : QString();
    });
}

QFuture<QString> MachineDetailRefresh::getNewMachineDetailAntminer(const MachineLogModel &record) {
    static const QStringList commands{QStringLiteral("{\"command\":\"stats\"}"),
                                      QStringLiteral("{\"command\":\"pools\"}")};
    return onMainThread(ask(record.ip.value_or(QString()), commands), [this, record](const QStringList &replies) {
        const QString stats = replies.value(0);
        if (stats.isEmpty())
            return QString();
        MachineLogModel fresh;
        copyIdentity(fresh, record);
        try {
            AntminerStatsParser::fillStats(fresh, stats, AntminerStatsParser::Mode::DetailRefresh);
        } catch (const std::exception &error) {
            Logger::log(QStringLiteral("解析机器数据出现异常: ") + QString::fromUtf8(error.what()));
            return QString();
        }
        ScanIngestion::PoolUsers users;
        // fillPools reports its error in its result instead of throwing, so the pool users it did
        // collect are still used.
        if (const QString pools = replies.value(1); !pools.isEmpty()) {
            const auto result = AntminerStatsParser::fillPools(fresh, pools, AntminerStatsParser::Mode::DetailRefresh);
            users = result.users;
            if (result.error)
                Logger::log(QStringLiteral("解析Pools日志数据出现异常, 继续 - ") + *result.error);
        }
        return finish(fresh, users) ? stats : QString();
    });
}

bool MachineDetailRefresh::finish(MachineLogModel &record, const std::array<std::optional<QString>, 3> &users) {
    tryStep("解析告警信息数据出现异常, 继续 - ", [&] {
        const AlertEvaluator alerts(m_place->triggers().currPlaceEnableTriggerList(), m_place->pools().poolList());
        ScanIngestion::applyAlerts(record, users, alerts);
    });
    try {
        m_machineDao->saveMachineLog(record);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("保存机器数据失败: ") + QString::fromUtf8(error.what()));
        return false;
    }
    Logger::log(QStringLiteral("新数据解析完毕 : ") + record.toString());
    // 0 when the record has no id.
    emit stored(record.id.value_or(0));
    return true;
}
