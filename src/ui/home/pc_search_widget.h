#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QAction;

// The address search above the machine table: part of an address, or exact addresses separated
// by commas. Enter or the button submits; the clear icon only empties the field.
class PcSearchWidget : public QWidget {
    Q_OBJECT
public:
    explicit PcSearchWidget(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *field() const { return m_field; }
    QAction *clearAction() const { return m_clear; }

signals:
    void submitted(const QString &text);
    // The clear icon emptied the field (nothing is reloaded).
    void cleared();

private:
    void retranslate();

    QLineEdit *m_field;
    QAction *m_clear;
    QPushButton *m_submit;
};
