#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
class QPushButton;

// "Selected: N" and the row of action buttons; shown only while machines are selected, in a room of its own that
// stays reserved, so the grid below never moves when the selection comes and goes.
class ActionBar : public QWidget {
    Q_OBJECT
public:
    explicit ActionBar(QWidget *parent = nullptr);

    void setSelectedCount(int count);
    // True while the count and the buttons show (machines are selected).
    bool isShown() const;
    QPushButton *button(const QString &code) const;
    // True when the buttons show icons only (their labels in tooltips) for want of room.
    bool isCompact() const { return m_compact; }
    // True when the labelled buttons carry their icons too (there is room for both).
    bool showsLabelIcons() const { return m_labelIcons; }
    // The codes of the buttons that found no room and sit in the "more" menu, in order.
    QStringList overflowCodes() const;

signals:
    void actionPressed(const QString &code);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void showCount();
    void refreshIcons();
    void fitButtons();

    QWidget *m_content; // the count and the buttons, sliding inside the bar's fixed room
    QLabel *m_count;
    QList<QPair<QString, QPushButton *>> m_buttons; // code, button
    QPushButton *m_more;
    QList<QIcon> m_icons; // in the order of m_buttons
    bool m_compact = false;
    bool m_labelIcons = true;
    int m_selected = 0;
};
