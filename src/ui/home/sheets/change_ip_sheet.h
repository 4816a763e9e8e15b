#pragma once

#include <QWidget>

class ChangeIpController;
class PcHomeController;
class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The content of the change-IP sheet: the range and the manual network settings on the left, the grid of the
// machines with their order, LED and target address on the right, Listen/Stop and Save below.
class ChangeIpSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr char titleKey[] = "更换IP";

    explicit ChangeIpSheet(PcHomeController &controller, QWidget *parent = nullptr);

    // The parts an operator works with (tests).
    QLineEdit *segmentField() const { return m_fields[0].edit; }
    QLineEdit *maskField() const { return m_fields[1].edit; }
    QLineEdit *gatewayField() const { return m_fields[2].edit; }
    QLineEdit *dns1Field() const { return m_fields[3].edit; }
    QLineEdit *dns2Field() const { return m_fields[4].edit; }
    QLabel *segmentMessage() const { return m_fields[0].message; }
    QLabel *maskMessage() const { return m_fields[1].message; }
    QCheckBox *manualBox() const { return m_manual; }
    QTableWidget *grid() const { return m_grid; }
    QPushButton *listenButton() const { return m_listen; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *description() const { return m_description; }

private:
    struct Field {
        QLabel *label = nullptr;
        QLineEdit *edit = nullptr;
        QLabel *message = nullptr;
        bool touched = false;
    };
    enum FieldIndex { Segment, Mask, Gateway, Dns1, Dns2, FieldCount };

    void addField(FieldIndex index, QWidget *form, const QString &objectName);
    void onEdited(FieldIndex index, const QString &text);
    // The fields' messages show once the operator has typed in them or pressed a button.
    void touchAll();
    void showMessages();
    // The line above the form: what the sheet is doing, or what the operator does next.
    QString descriptionKey() const;
    void redrawDescription();
    void redrawInputs();
    void redrawButtons();
    void redrawGrid();
    void retranslate();
    void applyStyle();

    ChangeIpController &m_controller;
    QLabel *m_description;
    Field m_fields[FieldCount];
    QCheckBox *m_manual;
    QLabel *m_manualLabel;
    QGraphicsOpacityEffect *m_manualDim;
    QTableWidget *m_grid;
    QPushButton *m_listen;
    QProgressBar *m_spinner;
    QPushButton *m_save;
};
