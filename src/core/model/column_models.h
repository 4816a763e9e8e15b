#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The records of the machine table's columns: how a column behaves, which optional ones are shown, and the chips
// of the column sheet.

// How one catalogue column behaves in the grid. Built in code, never stored.
struct ColumnPropertiesModel {
    bool allowSorting = false;
    double minWidth = 100;

    QJsonObject toJson() const; // {"allowSorting": …, "minWidth": …}
    bool operator==(const ColumnPropertiesModel &other) const = default;
};

// Which optional columns of the machine table are shown. Stored as JSON text under "customColumnKey",
// one boolean member per field, named after the field.
struct CustomColumnsModel {
    bool columnDna = true;
    bool columnStatus = true; // stored with the others; the status column is always shown
    bool columnElapsed = true;
    bool columnTHSav = true;
    bool columnTemp = true;
    bool columnTMax = true;
    bool columnTAvg = true;
    bool columnFanR = true;
    bool columnFanStatus = true;
    bool columnType = true;
    bool columnMaxChipT = true;
    bool columnVer = true;
    bool columnScanTime = true;
    bool columnPS = true;
    bool columnWorkMode = true;
    bool columnBootBy = true;
    bool columnMask = true;
    bool columnGateway = true;
    bool columnPool = true;
    bool columnProtocol = true;

    // The twenty field names in declared order.
    static const QStringList &fieldNames();

    // A field by name; absent for a name that is not a field.
    std::optional<bool> field(const QString &name) const;
    // Sets a field by name; false (and nothing changed) for a name that is not a field.
    bool setField(const QString &name, bool value);

    QJsonObject toJson() const;
    // Missing or null members are true. A member of another kind is also read as true and its name is added to
    // `badMembers` when given.
    static CustomColumnsModel fromJson(const QJsonObject &json, QStringList *badMembers = nullptr);

    bool operator==(const CustomColumnsModel &other) const = default;
};

// One toggle chip of the column sheet: the translation key of its label and the field it switches.
struct ColumnChip {
    QString titleKey;
    QString field;
};
