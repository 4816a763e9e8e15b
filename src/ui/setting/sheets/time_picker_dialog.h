#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

// A 24-hour time picker: an hour and a minute, "取消" and "确定".
class TimePickerDialog : public QDialog {
    Q_OBJECT

public:
    TimePickerDialog(int hour, int minute, QWidget *parent = nullptr);

    int hour() const;
    int minute() const;
    QSpinBox *hourBox() const { return m_hour; }
    QSpinBox *minuteBox() const { return m_minute; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QSpinBox *m_hour;
    QSpinBox *m_minute;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
