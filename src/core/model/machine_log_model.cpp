/*
 * Drives every per-field operation of the machine-log row from the RIGWELL_MACHINE_LOG_FIELDS
 * list: a name table with integer flags and positions, getter and setter tables indexed by
 * position, and JSON reading and writing. All of them expand the same list in the same order, so
 * position i names the same field everywhere, and a new list entry reaches every operation. Fields
 * cross as QVariant, where an invalid or null variant means absent.
 */
#include "machine_log_model.h"

#include "optional_text.h"

#include <QJsonValue>
#include <stdexcept>

namespace {

// Parallel by position: names[i] is field i, integer[i] is true for an INT field, and index maps
// each name back to i.
struct FieldTable {
    QStringList names;
    QList<bool> integer;
    QHash<QString, int> index;
};

const FieldTable &fieldTable() {
    static const FieldTable table = [] {
        FieldTable t;
// #kind stringizes the kind token, so only an INT entry records true.
#define RIGWELL_LIST_FIELD(kind, name)                                                                                 \
    t.index.insert(QStringLiteral(#name), int(t.names.size()));                                                        \
    t.names << QStringLiteral(#name);                                                                                  \
    t.integer << (QStringLiteral(#kind) == QLatin1String("INT"));
        RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_LIST_FIELD)
#undef RIGWELL_LIST_FIELD
        return t;
    }();
    return table;
}

template <typename T> QVariant toVariant(const std::optional<T> &v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

void assign(std::optional<QString> &field, const QVariant &v) {
    field = (v.isValid() && !v.isNull()) ? std::optional<QString>(v.toString()) : std::nullopt;
}

void assign(std::optional<qint64> &field, const QVariant &v) {
    // toLongLong yields 0 for a variant that does not convert, so non-numeric text becomes 0
    // rather than absent.
    field = (v.isValid() && !v.isNull()) ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

// Missing and null both make the field absent. Any other kind throws, naming the member, and this
// abandons the whole fromJson.
void readJson(std::optional<QString> &field, const QJsonValue &v, const char *name) {
    if (v.isNull() || v.isUndefined())
        field.reset();
    else if (v.isString())
        field = v.toString();
    else
        throw std::invalid_argument(std::string("MachineLogModel: member ") + name + " is not text");
}

// Numbers pass through double and are truncated; for example, 3.9 becomes 3.
void readJson(std::optional<qint64> &field, const QJsonValue &v, const char *name) {
    if (v.isNull() || v.isUndefined())
        field.reset();
    else if (v.isDouble())
        field = qint64(v.toDouble());
    else
        throw std::invalid_argument(std::string("MachineLogModel: member ") + name + " is not an integer");
}

} // namespace

const QStringList &MachineLogModel::fieldNames() {
    return fieldTable().names;
}

bool MachineLogModel::isIntegerField(int index) {
    return fieldTable().integer.value(index, false);
}

int MachineLogModel::fieldIndex(const QString &name) {
    return fieldTable().index.value(name, -1);
}

// One getter and one setter per field, in declared order, so access by position costs one jump.
using Getter = QVariant (*)(const MachineLogModel &);
using Setter = void (*)(MachineLogModel &, const QVariant &);

static const std::vector<Getter> &getters() {
// Unary plus turns each captureless lambda into a plain function pointer. Each expansion ends with
// a comma, which builds one table entry per field in list order.
#define RIGWELL_GETTER(kind, name) +[](const MachineLogModel &m) { return toVariant(m.name); },
    static const std::vector<Getter> table{RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_GETTER)};
#undef RIGWELL_GETTER
    return table;
}

static const std::vector<Setter> &setters() {
#define RIGWELL_SETTER(kind, name) +[](MachineLogModel &m, const QVariant &v) { assign(m.name, v); },
    static const std::vector<Setter> table{RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_SETTER)};
#undef RIGWELL_SETTER
    return table;
}

QVariant MachineLogModel::value(int index) const {
    // An index out of range, including the -1 that fieldIndex returns for an unknown name, gives
    // an invalid QVariant, the same as an absent field.
    return index >= 0 && size_t(index) < getters().size() ? getters()[size_t(index)](*this) : QVariant();
}

QVariant MachineLogModel::value(const QString &name) const {
    return value(fieldIndex(name));
}

void MachineLogModel::setValue(int index, const QVariant &v) {
    if (index >= 0 && size_t(index) < setters().size())
        setters()[size_t(index)](*this, v);
}

MachineLogModel MachineLogModel::fromJson(const QJsonObject &json) {
    MachineLogModel m;
#define RIGWELL_READ_FIELD(kind, name) readJson(m.name, json.value(QLatin1String(#name)), #name);
    RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_READ_FIELD)
#undef RIGWELL_READ_FIELD
    return m;
}

QJsonObject MachineLogModel::toJson() const {
    QJsonObject json;
#define RIGWELL_WRITE_FIELD(kind, name) json.insert(QLatin1String(#name), optionalJson(name));
    RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_WRITE_FIELD)
#undef RIGWELL_WRITE_FIELD
    return json;
}

QString MachineLogModel::toString() const {
    QString s = QStringLiteral("MachineLogModel{id: ") + optionalLogText(id);
    const QStringList &names = fieldNames();
    // Prints id, then every field positioned from placeId through workmode, then seven named
    // fields. Other fields are left out, and the range follows the list's order.
    const int first = fieldIndex(QStringLiteral("placeId"));
    const int last = fieldIndex(QStringLiteral("workmode"));
    auto append = [&](int index) {
        const QVariant v = value(index);
        s += QStringLiteral(", ") + names[index] + QStringLiteral(": ") + (v.isValid() ? v.toString() : "null");
    };
    for (int i = first; i <= last; ++i)
        append(i);
    for (const char *name : {"machineType", "updateAt", "type", "fanstatus", "execType", "worker", "worklevel"})
        append(fieldIndex(QLatin1String(name)));
    return s + QStringLiteral("}");
}
