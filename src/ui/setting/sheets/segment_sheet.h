#pragma once

#include <QWidget>

class FormField;
class PcSettingController;
class QLabel;
class QPushButton;

// The segment sheet: the target farm, the range (checked as typed) and its description, and Save.
class SegmentSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr char titleKey[] = "新增";

    explicit SegmentSheet(PcSettingController &controller, QWidget *parent = nullptr);

    QLabel *farmLine() const { return m_farm; }
    FormField *segmentField() const { return m_segment; }
    FormField *descriptionField() const { return m_description; }
    QPushButton *saveButton() const { return m_save; }

private:
    void save();
    void retranslate();

    PcSettingController &m_controller;
    QLabel *m_farm;
    FormField *m_segment;
    FormField *m_description;
    QPushButton *m_save;
};
