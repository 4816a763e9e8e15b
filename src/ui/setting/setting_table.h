#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// One row of a settings table; a press anywhere on it that no cell widget takes is reported.
class SettingTableRow : public QWidget {
    Q_OBJECT

public:
    explicit SettingTableRow(QWidget *parent = nullptr);

    void setPressable(bool pressable);

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_pressable = false;
    bool m_hovered = false;
};

// The tables of the settings pages: a title row and rows of cells whose widths keep fixed proportions
// (a description column twice as wide as the others, say), under a scroll area when the rows are many.
class SettingTable : public QWidget {
    Q_OBJECT

public:
    struct Column {
        QString titleKey;
        int stretch = 1;
    };

    explicit SettingTable(QList<Column> columns, QWidget *parent = nullptr);

    // Removes every row (the title row stays).
    void clearRows();
    // Adds a row of cells, one per column; the table takes them.
    SettingTableRow *addRow(const QList<QWidget *> &cells);
    int rowCount() const { return int(m_rows.size()); }
    SettingTableRow *row(int index) const { return m_rows.value(index); }
    // The translated titles again, after a language change.
    void retranslate();

private:
    void fillRow(QHBoxLayout *layout, const QList<QWidget *> &cells);

    QList<Column> m_columns;
    QList<QLabel *> m_titles;
    QList<SettingTableRow *> m_rows;
    QScrollArea *m_scroll;
    QVBoxLayout *m_body;
};
