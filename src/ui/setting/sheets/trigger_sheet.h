#pragma once

#include <QWidget>

class FormField;
class PcSettingController;
class QComboBox;
class QLabel;
class QPushButton;

// "新触发器": the target farm, the attribute and condition drop-downs and, beside the condition, the pool
// profile (attribute Pool) or the temperature in the display unit (attribute Ambient Temperature), and Save.
class TriggerSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr char titleKey[] = "新触发器";

    explicit TriggerSheet(PcSettingController &controller, QWidget *parent = nullptr);

    QLabel *farmLine() const { return m_farm; }
    QComboBox *attributeBox() const { return m_attribute; }
    QComboBox *conditionBox() const { return m_condition; }
    QComboBox *poolBox() const { return m_pool; }
    FormField *temperatureField() const { return m_temperature; }
    QPushButton *saveButton() const { return m_save; }

private:
    void save();
    void redraw();
    void retranslate();

    PcSettingController &m_controller;
    QLabel *m_farm;
    QLabel *m_attributeLabel;
    QComboBox *m_attribute;
    QLabel *m_conditionLabel;
    QComboBox *m_condition;
    QComboBox *m_pool;
    FormField *m_temperature;
    QPushButton *m_save;
};
