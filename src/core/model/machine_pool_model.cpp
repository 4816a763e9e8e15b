/*
 * Reads pool records from a JSON object or from a miner reply, writes them back to JSON and prints
 * them. Each operation expands RIGWELL_MACHINE_POOL_FIELDS, so every field is handled in list
 * order. Overloads of readMember, jsonOf and logTextOf are chosen by the field's C++ type, text or
 * flag. readMember is also chosen by its source: a QJsonValue, or a MinerJson pointer that is null
 * when the member is missing. readReply parses a whole reply and hands each pool to the caller as
 * it is read.
 */
#include "machine_pool_model.h"

#include "app/miner_json.h"
#include "optional_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>
#include <stdexcept>

namespace {

// Text fields accept any kind. A missing or null member becomes "null", a flag becomes "true" or
// "false", a number becomes its QVariant text, and an object or array becomes its compact JSON
// text.
void readMember(QString &field, const QJsonValue &value, const char *) {
    if (value.isUndefined() || value.isNull())
        field = QStringLiteral("null");
    else if (value.isString())
        field = value.toString();
    else if (value.isBool())
        field = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (value.isDouble())
        field = value.toVariant().toString();
    else
        field = QString::fromUtf8(value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                                   : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

// Flags are strict: only true, false, null or a missing member are accepted; anything else throws,
// naming the member.
void readMember(std::optional<bool> &field, const QJsonValue &value, const char *member) {
    if (value.isUndefined() || value.isNull())
        field.reset();
    else if (value.isBool())
        field = value.toBool();
    else
        throw std::invalid_argument(std::string("MachinePoolModel: member ") + member + " is not a flag");
}

void readMember(QString &field, const MinerJson *value, const char *) {
    field = value ? value->textForm() : QStringLiteral("null");
}

void readMember(std::optional<bool> &field, const MinerJson *value, const char *member) {
    if (!value || value->isNull())
        field.reset();
    else if (value->isBool())
        field = value->toBool();
    else
        throw std::invalid_argument(std::string("MachinePoolModel: member ") + member + " is not a flag");
}

QJsonValue jsonOf(const QString &text) {
    // Text is always written as a JSON string. A number read through fromJson therefore comes back
    // as text, and a missing member comes back as the string "null".
    return text;
}
QJsonValue jsonOf(const std::optional<bool> &flag) {
    return optionalJson(flag);
}

QString logTextOf(const QString &text) {
    return text;
}
QString logTextOf(const std::optional<bool> &flag) {
    return optionalLogText(flag);
}

} // namespace

MachinePoolModel MachinePoolModel::fromJson(const QJsonObject &json) {
    MachinePoolModel m;
#define RIGWELL_READ_POOL_FIELD(kind, field, key) readMember(m.field, json.value(QLatin1String(key)), key);
    RIGWELL_MACHINE_POOL_FIELDS(RIGWELL_READ_POOL_FIELD)
#undef RIGWELL_READ_POOL_FIELD
    return m;
}

MachinePoolModel MachinePoolModel::fromMinerJson(const MinerJson &object) {
    if (!object.isObject())
        throw std::invalid_argument("MachinePoolModel: a pool element is not an object");
    MachinePoolModel m;
// u"" key joins with the narrow literal into one UTF-16 literal, the form that member takes.
#define RIGWELL_READ_POOL_FIELD(kind, field, key) readMember(m.field, object.member(u"" key), key);
    RIGWELL_MACHINE_POOL_FIELDS(RIGWELL_READ_POOL_FIELD)
#undef RIGWELL_READ_POOL_FIELD
    return m;
}

void MachinePoolModel::readReply(const QString &reply, const std::function<void(const MachinePoolModel &)> &apply) {
    const MinerJson document = MinerJson::parse(reply);
    const MinerJson *pools = document.member(u"POOLS");
    if (!pools || !pools->isArray())
        throw std::invalid_argument("MachinePoolModel: the reply has no POOLS list");
    for (const MinerJson &element : pools->items())
        apply(fromMinerJson(element));
}

QJsonObject MachinePoolModel::toJson() const {
    QJsonObject json;
#define RIGWELL_WRITE_POOL_FIELD(kind, field, key) json.insert(QLatin1String(key), jsonOf(field));
    RIGWELL_MACHINE_POOL_FIELDS(RIGWELL_WRITE_POOL_FIELD)
#undef RIGWELL_WRITE_POOL_FIELD
    return json;
}

QString MachinePoolModel::toString() const {
    QStringList parts;
#define RIGWELL_PRINT_POOL_FIELD(kind, field, key) parts << QStringLiteral(#field ": ") + logTextOf(field);
    RIGWELL_MACHINE_POOL_FIELDS(RIGWELL_PRINT_POOL_FIELD)
#undef RIGWELL_PRINT_POOL_FIELD
    return QStringLiteral("MachinePoolModel{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}
