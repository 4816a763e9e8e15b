#pragma once

#include <QWidget>

class PcHomeController;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SwitchModeController;

// The content of the switch-mode sheet: the mode, the power level for the power mode, whether the machines
// restart afterwards, and the Save button.
class SwitchModeSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr char titleKey[] = "切换模式";

    explicit SwitchModeSheet(PcHomeController &controller, QWidget *parent = nullptr);

    // The parts an operator works with (tests).
    QComboBox *modeBox() const { return m_mode; }
    QWidget *levelRow() const { return m_levelRow; }
    QLineEdit *levelField() const { return m_level; }
    QLabel *levelMessage() const { return m_levelMessage; }
    QRadioButton *restartYes() const { return m_restartYes; }
    QRadioButton *restartNo() const { return m_restartNo; }
    QPushButton *saveButton() const { return m_save; }

private:
    void onLevelEdited(const QString &text);
    void save();
    // Shows the level field's message once the operator has typed or pressed Save.
    void showLevelMessage();
    void redraw();
    void retranslate();
    void applyStyle();

    SwitchModeController &m_controller;
    QLabel *m_modeLabel;
    QComboBox *m_mode;
    QWidget *m_levelRow;
    QLabel *m_levelLabel;
    QLineEdit *m_level;
    QLabel *m_levelMessage;
    QLabel *m_restartLabel;
    QRadioButton *m_restartYes;
    QRadioButton *m_restartNo;
    QButtonGroup *m_restart;
    QPushButton *m_save;
    QString m_shownMode;
    bool m_levelTouched = false;
};
