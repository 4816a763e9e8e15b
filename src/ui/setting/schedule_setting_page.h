#pragma once

#include "setting/setting_category_page.h"

class PcSettingController;
class SettingHeader;
class SettingTable;

// "调度设置": the sleep and wake schedules of the chosen farm, each with its switch and delete icon.
class ScheduleSettingPage : public SettingCategoryPage {
    Q_OBJECT

public:
    explicit ScheduleSettingPage(PcSettingController &controller, QWidget *parent = nullptr);

    QString titleKey() const override;
    QString region() const override;
    void load() override;

    SettingHeader *header() const { return m_header; }
    SettingTable *table() const { return m_table; }

private:
    PcSettingController &m_controller;
    SettingHeader *m_header;
    SettingTable *m_table;
};
