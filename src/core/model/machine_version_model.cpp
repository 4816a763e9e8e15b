/*
 * Builds a MachineVersionModel from a Qt JSON object, from a MinerJson element or from a whole
 * reply text, and writes it back as JSON or as log text. Every conversion expands the shared
 * field-list macro once, so each field is read, written and printed under the same key in declared
 * order. fromReply parses the text, takes the first element of the "VERSION" list and hands it to
 * fromMinerJson, which rejects anything that is not an object.
 */
#include "machine_version_model.h"

#include "app/miner_json.h"
#include "optional_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>
#include <stdexcept>

namespace {

// Numbers and flags sent where text is expected are kept as their text.
std::optional<QString> memberText(const QJsonValue &value) {
    // Absent and null members give no value, so the field stays empty instead of holding an empty
    // text.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isString())
        return value.toString();
    // Objects and arrays are kept as their compact JSON text, for example {"a":1}, instead of
    // being dropped.
    if (value.isObject() || value.isArray())
        return QString::fromUtf8(value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                                  : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // What is left is numbers and booleans, which the QVariant conversion turns into text such as
    // "3" or "true".
    return value.toVariant().toString();
}

// A member that is missing (null pointer) or a null element gives no value; any other element
// gives its own text form.
std::optional<QString> memberText(const MinerJson *value) {
    if (!value || value->isNull())
        return std::nullopt;
    return value->textForm();
}

} // namespace

MachineVersionModel MachineVersionModel::fromJson(const QJsonObject &json) {
    MachineVersionModel m;
// Each X(field, key) entry expands into one assignment, so adding an entry to the list is enough
// to read it here.
#define RIGWELL_READ_VERSION_FIELD(field, key) m.field = memberText(json.value(QLatin1String(key)));
    RIGWELL_MACHINE_VERSION_FIELDS(RIGWELL_READ_VERSION_FIELD)
#undef RIGWELL_READ_VERSION_FIELD
    return m;
}

MachineVersionModel MachineVersionModel::fromMinerJson(const MinerJson &object) {
    if (!object.isObject())
        throw std::invalid_argument("MachineVersionModel: the version element is not an object");
    MachineVersionModel m;
// Writing u"" before the narrow key literal joins them into one UTF-16 literal, so the same list
// of keys serves both readers.
#define RIGWELL_READ_VERSION_FIELD(field, key) m.field = memberText(object.member(u"" key));
    RIGWELL_MACHINE_VERSION_FIELDS(RIGWELL_READ_VERSION_FIELD)
#undef RIGWELL_READ_VERSION_FIELD
    return m;
}

MachineVersionModel MachineVersionModel::fromReply(const QString &reply) {
    const MinerJson document = MinerJson::parse(reply);
    const MinerJson *list = document.member(u"VERSION");
    // A missing member, a member that is not a list and an empty list all end in the same
    // exception.
    if (!list || !list->isArray() || list->items().empty())
        throw std::invalid_argument("MachineVersionModel: the reply has no VERSION element");
    // Only the first element is read, and any further elements are ignored.
    return fromMinerJson(list->items().front());
}

QJsonObject MachineVersionModel::toJson() const {
    QJsonObject json;
// Absent fields are written as JSON null, so every key of the list is present in the output.
#define RIGWELL_WRITE_VERSION_FIELD(field, key) json.insert(QLatin1String(key), optionalJson(field));
    RIGWELL_MACHINE_VERSION_FIELDS(RIGWELL_WRITE_VERSION_FIELD)
#undef RIGWELL_WRITE_VERSION_FIELD
    return json;
}

QString MachineVersionModel::toString() const {
    QStringList parts;
// #field turns the C++ member name into text, so the log shows "cgMiner: ..." and not the reply
// key "CGMiner".
#define RIGWELL_PRINT_VERSION_FIELD(field, key) parts << QStringLiteral(#field ": ") + optionalLogText(field);
    RIGWELL_MACHINE_VERSION_FIELDS(RIGWELL_PRINT_VERSION_FIELD)
#undef RIGWELL_PRINT_VERSION_FIELD
    return QStringLiteral("MachineVersionModel{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}
