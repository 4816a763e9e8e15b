/*
 * Maps the twenty visibility flags to their names through one table of member pointers, so name
 * lookup, the name list, and JSON reading and writing all walk the same entries in the same order.
 * A name outside the table gives no value from field and false from setField, and fromJson never
 * looks at members outside it.
 */
#include "column_models.h"

#include <array>
#include <utility>

namespace {

using Flag = bool CustomColumnsModel::*;

// The visibility fields in declared order, with the member each name stands for.
constexpr std::array<std::pair<const char *, Flag>, 20> visibilityFields{{
    {"columnDna", &CustomColumnsModel::columnDna},
    {"columnStatus", &CustomColumnsModel::columnStatus},
    {"columnElapsed", &CustomColumnsModel::columnElapsed},
    {"columnTHSav", &CustomColumnsModel::columnTHSav},
    {"columnTemp", &CustomColumnsModel::columnTemp},
    {"columnTMax", &CustomColumnsModel::columnTMax},
    {"columnTAvg", &CustomColumnsModel::columnTAvg},
    {"columnFanR", &CustomColumnsModel::columnFanR},
    {"columnFanStatus", &CustomColumnsModel::columnFanStatus},
    {"columnType", &CustomColumnsModel::columnType},
    {"columnMaxChipT", &CustomColumnsModel::columnMaxChipT},
    {"columnVer", &CustomColumnsModel::columnVer},
    {"columnScanTime", &CustomColumnsModel::columnScanTime},
    {"columnPS", &CustomColumnsModel::columnPS},
    {"columnWorkMode", &CustomColumnsModel::columnWorkMode},
    {"columnBootBy", &CustomColumnsModel::columnBootBy},
    {"columnMask", &CustomColumnsModel::columnMask},
    {"columnGateway", &CustomColumnsModel::columnGateway},
    {"columnPool", &CustomColumnsModel::columnPool},
    {"columnProtocol", &CustomColumnsModel::columnProtocol},
}};

// Linear, case-sensitive search; the callers apply the returned member pointer with ->* or .*.
std::optional<Flag> flagOf(const QString &name) {
    for (const auto &[fieldName, flag] : visibilityFields) {
        if (name == QLatin1String(fieldName))
            return flag;
    }
    return std::nullopt;
}

} // namespace

QJsonObject ColumnPropertiesModel::toJson() const {
    return {{QStringLiteral("allowSorting"), allowSorting}, {QStringLiteral("minWidth"), minWidth}};
}

const QStringList &CustomColumnsModel::fieldNames() {
    // Built once on the first call, so it keeps the table's order.
    static const QStringList names = [] {
        QStringList list;
        for (const auto &entry : visibilityFields)
            list.append(QLatin1String(entry.first));
        return list;
    }();
    return names;
}

std::optional<bool> CustomColumnsModel::field(const QString &name) const {
    const auto flag = flagOf(name);
    // **flag first unwraps the optional, then applies the member pointer to this model.
    return flag ? std::optional<bool>(this->**flag) : std::nullopt;
}

bool CustomColumnsModel::setField(const QString &name, bool value) {
    const auto flag = flagOf(name);
    if (flag)
        this->**flag = value;
    return flag.has_value();
}

QJsonObject CustomColumnsModel::toJson() const {
    QJsonObject json;
    for (const auto &[name, flag] : visibilityFields)
        json.insert(QLatin1String(name), this->*flag);
    return json;
}

CustomColumnsModel CustomColumnsModel::fromJson(const QJsonObject &json, QStringList *badMembers) {
    CustomColumnsModel model;
    // Starts from all true. Example: {"columnDna": false, "columnTemp": 1} sets columnDna false,
    // keeps columnTemp true and adds "columnTemp" to badMembers.
    for (const auto &[name, flag] : visibilityFields) {
        const QJsonValue member = json.value(QLatin1String(name));
        if (member.isBool())
            model.*flag = member.toBool();
        else if (!member.isUndefined() && !member.isNull() && badMembers)
            badMembers->append(QLatin1String(name));
    }
    return model;
}
