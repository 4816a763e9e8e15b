/*
 * Declares the add-farm sheet. It holds a reference to the settings controller for its lifetime
 * and exposes its two fields and Save button.
 */
#pragma once

#include <QWidget>

class FormField;
class PcSettingController;
class QPushButton;

// "新增场地": a farm's name (required) and description, and Save.
class PlaceSheet : public QWidget {
    Q_OBJECT

public:
    // Untranslated title key for the sheet.
    static constexpr char titleKey[] = "新增场地";

    explicit PlaceSheet(PcSettingController &controller, QWidget *parent = nullptr);

    FormField *nameField() const { return m_name; }
    FormField *descriptionField() const { return m_description; }
    QPushButton *saveButton() const { return m_save; }

private:
    void save();
    void retranslate();

    PcSettingController &m_controller;
    FormField *m_name;
    FormField *m_description;
    QPushButton *m_save;
};
