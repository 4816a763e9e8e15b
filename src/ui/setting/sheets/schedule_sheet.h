#pragma once

#include <QList>
#include <QWidget>

class FormField;
class PcSettingController;
class QComboBox;
class QLabel;
class QPushButton;
class TimePickerDialog;

// "新调度器": the target farm, the action, the weekdays, the time, the machine count and the thread delay, and
// Save. The sheet holds the draft (action, weekdays, time) until Save hands it to the controller.
class ScheduleSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr char titleKey[] = "新调度器";

    explicit ScheduleSheet(PcSettingController &controller, QWidget *parent = nullptr);

    QLabel *farmLine() const { return m_farm; }
    QComboBox *actionBox() const { return m_action; }
    const QList<QPushButton *> &weekdayChips() const { return m_chips; }
    QPushButton *timeButton() const { return m_pickTime; }
    QLabel *timeText() const { return m_time; }
    FormField *countField() const { return m_count; }
    QComboBox *threadDelayBox() const { return m_delay; }
    QPushButton *saveButton() const { return m_save; }
    // The picker while it is open (tests).
    TimePickerDialog *timePicker() const;

private:
    void openTimePicker();
    void save();
    void redraw();
    void retranslate();
    void applyStyle();

    PcSettingController &m_controller;
    int m_hour = 0;
    int m_minute = 0;
    QLabel *m_farm;
    QLabel *m_actionLabel;
    QComboBox *m_action;
    QList<QPushButton *> m_chips;
    QPushButton *m_pickTime;
    QLabel *m_time;
    FormField *m_count;
    QLabel *m_delayLabel;
    QComboBox *m_delay;
    QPushButton *m_save;
};
