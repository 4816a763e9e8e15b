#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// "Selected: N" and the row of action buttons; shown only while machines are selected.
class ActionBar : public QWidget {
    Q_OBJECT
public:
    explicit ActionBar(QWidget *parent = nullptr);

    void setSelectedCount(int count);
    QPushButton *button(const QString &code) const;

signals:
    void actionPressed(const QString &code);

private:
    void retranslate();
    void refreshIcons();

    QLabel *m_count;
    QList<QPair<QString, QPushButton *>> m_buttons; // code, button
    int m_selected = 0;
};
