/*
 * Declares the login credentials category page; it keeps the controller by reference and exposes
 * its header and table so tests can reach the add button and the rows.
 */
#pragma once

#include "setting/setting_category_page.h"

class PcSettingController;
class SettingHeader;
class SettingTable;

// "登陆设置": the miners' web logins by machine type, passwords masked.
class LoginCredentialsSettingPage : public SettingCategoryPage {
    Q_OBJECT

public:
    explicit LoginCredentialsSettingPage(PcSettingController &controller, QWidget *parent = nullptr);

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
