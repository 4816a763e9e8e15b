#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class HomeViewModel;

// The home's table list: "ID", "IP", "状态", then the fifteen optional columns (the view hides those whose filter
// chip is off). Cells hold the records' raw values, the scan time as local "yyyy-MM-dd HH:mm:ss".
class CompactTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int fixedColumns = 3;
    enum Role { RecordIdRole = Qt::UserRole + 1 };

    explicit CompactTableModel(HomeViewModel &home, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The filter field id of a column (empty for the fixed ones).
    QString fieldIdOf(int column) const;
    // The rows built again from the view model's list.
    void rebuild();
    // The rows the view model's list gained at its end (a further page), added without touching the others.
    void appendNew();

private:
    QString fieldOf(int column) const;

    HomeViewModel &m_home;
    int m_rows = 0;
};
