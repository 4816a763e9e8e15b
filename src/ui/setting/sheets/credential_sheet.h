/*
 * Declares the credential sheet. It keeps a reference to the settings controller, which therefore
 * has to outlive the sheet. Its accessors hand out the child controls made in the constructor.
 */
#pragma once

#include <QWidget>

class FormField;
class PcSettingController;
class QComboBox;
class QLabel;
class QPushButton;

// The login-credential sheet: the machine type, the user name and the hidden password, and Save.
class CredentialSheet : public QWidget {
    Q_OBJECT

public:
    // Untranslated key for the sheet's title, for whoever shows the sheet.
    static constexpr char titleKey[] = "新增";

    explicit CredentialSheet(PcSettingController &controller, QWidget *parent = nullptr);

    QComboBox *machineTypeBox() const { return m_machineType; }
    FormField *usernameField() const { return m_username; }
    FormField *passwordField() const { return m_password; }
    QPushButton *saveButton() const { return m_save; }

private:
    void save();
    void retranslate();

    PcSettingController &m_controller;
    QLabel *m_machineTypeLabel;
    QComboBox *m_machineType;
    FormField *m_username;
    FormField *m_password;
    QPushButton *m_save;
};
