/*
 * Builds and judges per-machine results. The factories set the failure, skip and reason fields
 * that isFailure reads first; bytes sizes a block for the pass's budget; MachineResults converts a
 * result to and from its JSON text.
 */
#include "machine_result.h"

#include "miner/command_vocabulary.h"
#include "miner/miner_refusal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool MachineResult::isFailure() const {
    // Checked first, so a skipped result is never a failure even with failure set.
    if (skipped)
        return false;
    if (failure)
        return *failure;
    // With no explicit verdict, the first value decides.
    return CommandVocabulary::isFailureResult(value());
}

MachineResult MachineResult::succeeded(const QString &key, const QString &reply) {
    MachineResult result{key, {reply}};
    result.failure = false;
    return result;
}

MachineResult MachineResult::failed(const QString &key, const QString &value, UiText reason) {
    MachineResult result{key, {value}};
    result.failure = true;
    result.reason = std::move(reason);
    return result;
}

MachineResult MachineResult::skip(const QString &key, UiText reason) {
    // No values, so value() on a skipped result is empty text.
    MachineResult result{key, {}};
    result.skipped = true;
    result.reason = std::move(reason);
    return result;
}

MachineResult MachineResult::judged(const QString &key, const QString &reply) {
    // When messageOf finds refusal text, the result is a failure that quotes the miner's words as
    // @reason.
    if (const std::optional<QString> refusal = MinerRefusal::messageOf(reply))
        return failed(key, reply, UiText(QStringLiteral("矿机拒绝: @reason"), {{QStringLiteral("reason"), *refusal}}));
    return succeeded(key, reply);
}

qint64 MachineResultBlock::bytes() const {
    qint64 total = 0;
    for (const MachineResult &result : results) {
        total += result.key.size();
        for (const QString &value : result.values)
            total += value.size();
    }
    return total * qint64(sizeof(QChar));
}

namespace MachineResults {
namespace {

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString encode(const QString &key, const QString &value) {
    return compact({{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
}

std::optional<MachineResult> decode(const QString &text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    MachineResult result{object.value(QLatin1String("key")).toString(), {}};
    // A missing or non-string key reads as empty, and the text is rejected.
    if (result.key.isEmpty())
        return std::nullopt;
    const QJsonValue value = object.value(QLatin1String("value"));
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            result.values << item.toString();
    } else if (value.isString()) {
        result.values << value.toString();
    }
    return result;
}

} // namespace MachineResults
