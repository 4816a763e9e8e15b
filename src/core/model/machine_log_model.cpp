#include "machine_log_model.h"

#include "optional_text.h"

#include <QJsonValue>
#include <stdexcept>

namespace {

struct FieldTable {
    QStringList names;
    QList<bool> integer;
    QHash<QString, int> index;
};

const FieldTable &fieldTable() {
    static const FieldTable table = [] {
        FieldTable t;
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

template <typename T> QVariant toVariant(const std::optional<T> &v) { return v ? QVariant::fromValue(*v) : QVariant(); }

void assign(std::optional<QString> &field, const QVariant &v) {
    field = (v.isValid() && !v.isNull()) ? std::optional<QString>(v.toString()) : std::nullopt;
}

void assign(std::optional<qint64> &field, const QVariant &v) {
    field = (v.isValid() && !v.isNull()) ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

void readJson(std::optional<QString> &field, const QJsonValue &v, const char *name) {
    if (v.isNull() || v.isUndefined())
        field.reset();
    else if (v.isString())
        field = v.toString();
    else
        throw std::invalid_argument(std::string("MachineLogModel: member ") + name + " is not text");
}

void readJson(std::optional<qint64> &field, const QJsonValue &v, const char *name) {
    if (v.isNull() || v.isUndefined())
        field.reset();
    else if (v.isDouble())
        field = qint64(v.toDouble());
    else
        throw std::invalid_argument(std::string("MachineLogModel: member ") + name + " is not an integer");
}


} // namespace

const QStringList &MachineLogModel::fieldNames() { return fieldTable().names; }

bool MachineLogModel::isIntegerField(int index) { return fieldTable().integer.value(index, false); }

int MachineLogModel::fieldIndex(const QString &name) { return fieldTable().index.value(name, -1); }

QVariant MachineLogModel::value(int index) const {
    int i = 0;
#define RIGWELL_GET_FIELD(kind, name)                                                                                  \
    if (i++ == index)                                                                                                  \
        return toVariant(name);
    RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_GET_FIELD)
#undef RIGWELL_GET_FIELD
    return {};
}

QVariant MachineLogModel::value(const QString &name) const { return value(fieldIndex(name)); }

void MachineLogModel::setValue(int index, const QVariant &v) {
    int i = 0;
#define RIGWELL_SET_FIELD(kind, name)                                                                                  \
    if (i++ == index) {                                                                                                \
        assign(name, v);                                                                                               \
        return;                                                                                                        \
    }
    RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_SET_FIELD)
#undef RIGWELL_SET_FIELD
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
