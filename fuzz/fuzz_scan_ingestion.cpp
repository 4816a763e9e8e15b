// A scan block turned into machine records, both miner families, with a pool and a temperature trigger.
// The input is the entry text as the worker sends it, and also, cut at NUL bytes, the replies of one
// address (stats, version, pools, network settings for a Tessel; stats, pools for an Antminer).
#include "engine/alert_evaluator.h"
#include "engine/scan_ingestion.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const AlertEvaluator &alerts() {
    static const AlertEvaluator evaluator = [] {
        TriggerModel pool;
        pool.attribute = QStringLiteral("1");
        pool.triggerValue = QStringLiteral("farm pool");
        pool.enable = true;
        TriggerModel hot;
        hot.attribute = QStringLiteral("2");
        hot.triggerValue = QStringLiteral("40");
        hot.triggerCondition = QStringLiteral("1");
        hot.enable = true;
        PoolModel profile;
        profile.name = QStringLiteral("farm pool");
        profile.worker = QStringLiteral("farm.worker");
        profile.pool1 = QStringLiteral("stratum+tcp://127.0.0.1:3333");
        return AlertEvaluator({pool, hot}, {profile});
    }();
    return evaluator;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList replies;
    for (const QByteArray &part : input.split('\0'))
        replies << QString::fromUtf8(part);
    const QString ip = QStringLiteral("127.0.0.1");
    const QStringList block{
        fuzz::text(data, size),
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{"key", ip}, {"value", QJsonArray::fromStringList(replies)}}).toJson()),
    };
    const ScanIngestion::Context context{QStringLiteral("farm-1"), &alerts()};
    for (const auto &records :
         {ScanIngestion::tesselRecords(block, context), ScanIngestion::antminerRecords(block, context)}) {
        fuzz::check(records.size() <= block.size(), "at most one record per entry");
        for (const MachineLogModel &record : records)
            fuzz::check(record.placeId == context.placeId && record.ip && !record.ip->isEmpty(),
                        "a record carries its farm and address", record.ip.value_or(""));
    }
    return 0;
}
