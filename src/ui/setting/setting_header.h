#pragma once

#include <QString>
#include <QWidget>

class PcSettingController;
class QComboBox;
class QLabel;
class QPushButton;

// The head of a settings page: the category's description at the left and, at the right, the optional farm
// drop-down and the "新增" button.
class SettingHeader : public QWidget {
    Q_OBJECT

public:
    // `controller` is given for pages with the farm drop-down (segments, alerts, schedules), null otherwise.
    SettingHeader(const QString &descriptionKey, PcSettingController *controller, QWidget *parent = nullptr);

    QPushButton *addButton() const { return m_add; }
    // Null on pages without it.
    QComboBox *farmDropdown() const { return m_farms; }

    // Texts and the farm list again from the controller.
    void load();

signals:
    void addPressed();

private:
    QString m_descriptionKey;
    PcSettingController *m_controller;
    QLabel *m_description;
    QComboBox *m_farms = nullptr;
    QPushButton *m_add;
};
