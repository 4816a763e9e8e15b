#include "machine_result.h"

#include "miner/command_vocabulary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool MachineResult::isFailure() const {
    if (failure)
        return *failure;
    return CommandVocabulary::isFailureResult(value());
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
