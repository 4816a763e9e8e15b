#pragma once

#include <QList>
#include <QWidget>

class FormField;
class PcSettingController;
class QPushButton;

// "矿池配置": the six fields of a pool profile, all required, the password hidden. Opened empty it adds a profile
// ("保存"); opened on a profile it changes that one ("更改") and its name cannot be edited.
class PoolSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr char titleKey[] = "矿池配置";

    explicit PoolSheet(PcSettingController &controller, QWidget *parent = nullptr);

    FormField *field(int index) const { return m_fields.value(index); } // name, worker, pool 1-3, password
    QPushButton *saveButton() const { return m_save; }

private:
    void save();
    void retranslate();

    PcSettingController &m_controller;
    QList<FormField *> m_fields;
    QPushButton *m_save;
};
