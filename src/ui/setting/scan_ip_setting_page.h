#pragma once

#include "setting/setting_category_page.h"

class PcSettingController;
class SettingHeader;
class SettingTable;

// "扫描IP设置": the segments of the farm chosen in the drop-down (the current farm until one is chosen), each
// with its switch and delete icon.
class ScanIpSettingPage : public SettingCategoryPage {
    Q_OBJECT

public:
    explicit ScanIpSettingPage(PcSettingController &controller, QWidget *parent = nullptr);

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
