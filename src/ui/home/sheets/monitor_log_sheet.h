#pragma once

#include <QWidget>

class MonitorLogController;
class PcHomeController;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The content of the log-monitoring sheet: how many times to write, how often, and Save.
class MonitorLogSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr char titleKey[] = "日志监控";

    explicit MonitorLogSheet(PcHomeController &controller, QWidget *parent = nullptr);

    // The parts an operator works with (tests).
    QComboBox *cycleBox() const { return m_cycle; }
    QLineEdit *frequencyField() const { return m_frequency; }
    QLabel *frequencyMessage() const { return m_frequencyMessage; }
    QPushButton *saveButton() const { return m_save; }

private:
    void onFrequencyEdited(const QString &text);
    void save();
    // The field's message, once the operator has typed or pressed Save.
    void showFrequencyMessage();
    void redraw();
    void retranslate();
    void applyStyle();

    MonitorLogController &m_controller;
    QLabel *m_cycleLabel;
    QComboBox *m_cycle;
    QLabel *m_frequencyLabel;
    QLineEdit *m_frequency;
    QLabel *m_frequencyMessage;
    QPushButton *m_save;
    bool m_frequencyTouched = false;
};
