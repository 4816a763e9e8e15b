#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ColumnLayout;
class QPushButton;

// The content of the column sheet: one toggle chip per optional column of the machine table, selected while the
// column is shown. A toggle is handed to the column layout at once (which stores it). The sheet frame supplies the
// header with the title "自定义列" and the close button, so this page holds the chips only.
class CustomColumnsSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr char titleKey[] = "自定义列";

    explicit CustomColumnsSheet(ColumnLayout *layout, QWidget *parent = nullptr);

    // The chips in the order shown (tests).
    const QList<QPushButton *> &chips() const { return m_chips; }

private:
    void onChipToggled(int index, bool checked);
    // Sets every chip from the layout's current visibility.
    void syncChips();
    void retranslate();
    void applyStyle();

    QPointer<ColumnLayout> m_layout;
    QList<QPushButton *> m_chips;
};
