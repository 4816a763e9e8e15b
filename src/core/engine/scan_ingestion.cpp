/*
 * Turns decoded scan replies into MachineLogModel records, one miner family at a time. The list
 * entry points decode JSON texts into MachineResults, and buildRecords runs recordOf on each of
 * them. recordOf drops addresses that did not answer, sends the rest to the Tessel or Antminer
 * builder, and catches their exceptions so that one bad entry is only logged. The Tessel builder
 * reads stats, version, pools and ip replies from values 0 to 3, and the Antminer builder reads
 * stats and pools from values 0 and 1. Both builders end in applyAlerts, which needs the pool
 * users gathered before it.
 */
#include "scan_ingestion.h"

#include "app/logger.h"
#include "engine/alert_evaluator.h"
#include "miner/antminer_stats_parser.h"
#include "miner/parse_machine_log_utils.h"
#include "model/machine_pool_model.h"
#include "model/machine_version_model.h"
#include "model/miner_family.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ScanIngestion {
namespace {

const QString kNoResponse = QStringLiteral("未响应");

using Entry = MachineResult;

// An address that did not answer has no record.
bool answered(const Entry &entry) {
    // An empty values list also counts as unanswered. Only the first value, the reply to the first
    // command, is compared with the no-response marker.
    return !entry.values.isEmpty() && entry.values.first() != kNoResponse;
}

QString valueAt(const Entry &entry, int index) {
    // QList::value gives an empty QString for an index out of range, so a short entry reads as
    // missing replies instead of failing.
    return entry.values.value(index);
}

QList<MachineResult> decodeAll(const QStringList &entries) {
    QList<MachineResult> results;
    // Texts that do not decode are dropped without a log, so the result can be shorter than the
    // input.
    for (const QString &text : entries)
        if (std::optional<MachineResult> result = MachineResults::decode(text))
            results << *result;
    return results;
}

// Each builder gives the record of an entry, nothing when the reply is of the other family, and
// throws when the reply has a shape it cannot read.
std::optional<MachineLogModel> tesselRecord(const Entry &entry, const Context &context) {
    // Address, place and machine type are set after parsing, so they replace whatever the parser
    // left in those fields.
    MachineLogModel record = ParseMachineLogUtils::parse(valueAt(entry, 0));
    record.ip = entry.key;
    record.placeId = context.placeId;
    record.machineType = MinerFamilies::machineTypeText(MinerFamily::Tessel);

    const QString version = valueAt(entry, 1);
    if (!version.isEmpty())
        applyVersion(record, version);

    PoolUsers users;
    const QString pools = valueAt(entry, 2);
    if (!pools.isEmpty()) {
        // A pools failure is only logged here, so the record is still kept with the pools read
        // before the failure. A version failure is not caught, so it reaches recordOf and the
        // whole record is dropped.
        try {
            applyTesselPools(record, pools, users);
        } catch (const std::exception &error) {
            Logger::log(QStringLiteral("ip:") + entry.key + QStringLiteral(",解析矿池数据出现异常: ") +
                        QString::fromUtf8(error.what()));
        }
    }

    const QString ip = valueAt(entry, 3);
    if (!ip.isEmpty())
        ParseMachineLogUtils::applyIpSettings(record, ip);

    // Called after the pools so that the alert check sees their users; the users stay empty when
    // there was no pool reply.
    applyAlerts(record, users, *context.alerts);
    return record;
}

std::optional<MachineLogModel> antminerRecord(const Entry &entry, const Context &context) {
    // A Tessel answers this pass too; without "INFO" the reply is not an Antminer's.
    if (!AntminerStatsParser::isAntminerStats(valueAt(entry, 0)))
        return std::nullopt;
    MachineLogModel record;
    record.ip = entry.key;
    record.placeId = context.placeId;
    record.machineType = MinerFamilies::machineTypeText(MinerFamily::Antminer);
    AntminerStatsParser::fillStats(record, valueAt(entry, 0), AntminerStatsParser::Mode::Scan);

    PoolUsers users;
    const QString pools = valueAt(entry, 1);
    if (!pools.isEmpty()) {
        const auto result = AntminerStatsParser::fillPools(record, pools, AntminerStatsParser::Mode::Scan);
        users = result.users;
        // Here pool errors come back in the result instead of as an exception. The users are taken
        // before the error check, so pools read before the error still reach the alerts.
        if (result.error)
            Logger::log(QStringLiteral("ip:") + entry.key + QStringLiteral(",解析矿池数据出现异常: ") + *result.error);
    }
    applyAlerts(record, users, *context.alerts);
    return record;
}

// Records keep the order of the entries, and an entry that recordOf rejects leaves no gap.
QList<MachineLogModel> buildRecords(const QList<MachineResult> &entries, const Context &context, MinerFamily family) {
    QList<MachineLogModel> records;
    for (const Entry &entry : entries)
        if (std::optional<MachineLogModel> record = recordOf(entry, family, context))
            records << std::move(*record);
    return records;
}

} // namespace

std::optional<MachineLogModel> recordOf(const MachineResult &result, MinerFamily family, const Context &context) {
    if (!answered(result))
        return std::nullopt;
    // Any std::exception from a builder, such as an unreadable stats or version reply, ends here,
    // and the entry is logged with its address and skipped.
    try {
        // Every family other than Tessel goes to the Antminer builder.
        return family == MinerFamily::Tessel ? tesselRecord(result, context) : antminerRecord(result, context);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("准备入库的日志数据解析失败 - ip:") + result.key + QStringLiteral(", ") +
                    QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

QList<MachineLogModel> tesselRecords(const QList<MachineResult> &results, const Context &context) {
    return buildRecords(results, context, MinerFamily::Tessel);
}

QList<MachineLogModel> antminerRecords(const QList<MachineResult> &results, const Context &context) {
    return buildRecords(results, context, MinerFamily::Antminer);
}

QList<MachineLogModel> tesselRecords(const QStringList &entries, const Context &context) {
    return tesselRecords(decodeAll(entries), context);
}

QList<MachineLogModel> antminerRecords(const QStringList &entries, const Context &context) {
    return antminerRecords(decodeAll(entries), context);
}

void applyVersion(MachineLogModel &record, const QString &versionReply) {
    const MachineVersionModel version = MachineVersionModel::fromReply(versionReply);
    record.type = version.model; // the model of the version reply wins, also when it is absent
    record.cgminer = version.cgMiner;
    record.api = version.api;
    record.stm8 = version.stm8;
    record.prod = version.prod;
    record.hwtype = version.hwtype;
    record.swtype = version.swtype;
    record.version = version.version;
    record.loader = version.loader;
    record.mac = version.mac;
    record.upapi = version.upapi;
}

void applyTesselPools(MachineLogModel &record, const QString &poolsReply, PoolUsers &users) {
    // The position in this list picks the column prefix: pool "0" fills the pool1 fields, "1"
    // fills pool2 and "2" fills pool3. For example, pool "2" gives index 2 and a field name such
    // as "pool3Url".
    static const QStringList numbers{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    MachinePoolModel::readReply(poolsReply, [&](const MachinePoolModel &pool) {
        const int index = int(numbers.indexOf(pool.pool));
        if (index < 0)
            return; // only pools "0", "1" and "2" have columns
        const auto set = [&](const char *field, const QVariant &value) {
            record.setValue(MachineLogModel::fieldIndex(QStringLiteral("pool%1%2").arg(index + 1).arg(field)), value);
        };
        set("Url", pool.url);
        set("Accepted", pool.accepted);
        set("Rejected", pool.rejected);
        set("Stale", pool.stale);
        set("LastShareTime", pool.lastShareTime);
        set("StratumActive", pool.stratumActive.value_or(false) ? 1 : 0);
        // The users are indexed the same way, so users[0] holds pool "0"'s user.
        users[size_t(index)] = pool.user;
    });
}

void applyAlerts(MachineLogModel &record, const PoolUsers &users, const AlertEvaluator &alerts) {
    record.execType = alerts.parseException(record, users[0], users[1], users[2]);
    record.worker = users[0];
}

} // namespace ScanIngestion
