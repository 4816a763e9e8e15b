#pragma once

#include "machine_log_fields.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// One miner as it was last queried: one row of tb_machine_log. Every field may be absent.
struct MachineLogModel {
#define RIGWELL_DECLARE_TEXT(name) std::optional<QString> name;
#define RIGWELL_DECLARE_INT(name) std::optional<qint64> name;
#define RIGWELL_DECLARE_FIELD(kind, name) RIGWELL_DECLARE_##kind(name)
    RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_DECLARE_FIELD)
#undef RIGWELL_DECLARE_FIELD
#undef RIGWELL_DECLARE_INT
#undef RIGWELL_DECLARE_TEXT

    // Field names in declared order (also the JSON members and column names).
    static const QStringList &fieldNames();
    static bool isIntegerField(int index);
    static int fieldIndex(const QString &name); // -1 when unknown

    // Value of a field by position or name: an invalid QVariant when absent.
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    // Sets a field from a variant; an invalid or null variant makes it absent.
    void setValue(int index, const QVariant &value);

    // Throws std::invalid_argument when a member has the wrong kind.
    static MachineLogModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // absent fields are written as null
    QString toString() const;   // the log form

    bool operator==(const MachineLogModel &other) const = default;
};
