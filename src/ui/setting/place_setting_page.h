#pragma once

#include "setting/setting_category_page.h"

class PcSettingController;
class SettingHeader;
class SettingTable;

// "场地设置": the farms, the current one checked; a tap on a row makes its farm current.
class PlaceSettingPage : public SettingCategoryPage {
    Q_OBJECT

public:
    explicit PlaceSettingPage(PcSettingController &controller, QWidget *parent = nullptr);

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
