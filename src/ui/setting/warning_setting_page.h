#pragma once

#include "setting/setting_category_page.h"

class PcSettingController;
class SettingHeader;
class SettingTable;

// "预警设置": the triggers of the chosen farm, each described in words, with its switch and delete icon.
class WarningSettingPage : public SettingCategoryPage {
    Q_OBJECT

public:
    explicit WarningSettingPage(PcSettingController &controller, QWidget *parent = nullptr);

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
