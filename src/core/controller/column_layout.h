#pragma once

#include "model/column_models.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace HiConstant {

// The 27 column keys of the machine table in their default order.
const QStringList &initialColumnOrder();
// The 19 chips of the column sheet in the order they are shown.
const QList<ColumnChip> &customColumnChips();

} // namespace HiConstant

// The machine table's columns: their order, which optional ones are shown, and how each one sorts and sizes.
// Loaded once when the home controller starts; every change is stored at once. Main thread only.
class ColumnLayout : public QObject {
    Q_OBJECT
public:
    explicit ColumnLayout(QObject *parent = nullptr);

    // Reads "columnOrderKey" and "customColumnKey". An absent order or visibility is written with the defaults;
    // a stored order lacking catalogue keys gets them back at their catalogue positions (not written back).
    // A stored visibility text that is not a JSON object, or holds non-boolean members, shows the unreadable
    // columns, is logged and is left as it is until the operator next toggles a chip.
    void load();

    // The keys in display order, hidden columns included. The table builds its rows in this order.
    const QStringList &columnOrder() const { return m_columnOrder; }
    const CustomColumnsModel &customColumns() const { return m_customColumns; }
    const QHash<QString, ColumnPropertiesModel> &columnProperties() const { return m_columnProperties; }
    // A key outside the catalogue is not sortable and at least 100 wide.
    ColumnPropertiesModel properties(const QString &key) const;

    // The header text: the translated title, temperature columns with "(" + tempUnitLabel + ")", ghsspd with
    // "(T)"; "None" for a key outside the catalogue.
    QString getColumnName(const QString &key, const QString &tempUnitLabel) const;
    // id never; the optional columns per their field; every other key (unknown ones too) always.
    bool getColumnVisibility(const QString &key) const;

    // Makes `model` the visibility and stores it at once.
    void onChangeCustomColumns(const CustomColumnsModel &model);
    // Moves the key at `from` to `to` and stores the whole order. Nothing happens (and false is returned) when
    // `to` is absent, equal to `from`, or either position is outside the order. The caller moves the cells of the
    // rows on display the same way when this returns true.
    bool reorderGridColumns(int from, std::optional<int> to);

signals:
    // The order or the visibility changed.
    void changed();
    // A change could not be written to the settings file `file` and was undone.
    void storeFailed(const QString &file);

private:
    void loadColumnOrder();
    void loadCustomColumns();

    QStringList m_columnOrder;
    CustomColumnsModel m_customColumns;
    QHash<QString, ColumnPropertiesModel> m_columnProperties;
};
