/*
 * Builds the login credentials page: a header whose add button opens the controller's credential
 * sheet, above a four-column table. Each load() rebuilds every row from the controller's
 * credential list. A row shows the machine type through a translation key, the username, the
 * password only in masked form, and a delete icon that asks the controller to remove the entry for
 * that machine type.
 */
#include "setting/login_credentials_setting_page.h"

#include "app/hi_constant.h"
#include "app/secret_box.h"
#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/setting_header.h"
#include "setting/setting_table.h"
#include "setting/setting_widgets.h"
#include "ui_text.h"

#include <QToolButton>
#include <QVBoxLayout>

LoginCredentialsSettingPage::LoginCredentialsSettingPage(PcSettingController &controller, QWidget *parent)
    : SettingCategoryPage(parent), m_controller(controller) {
    setObjectName(QStringLiteral("loginCredentialsSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_header = new SettingHeader(QStringLiteral("登陆设定描述"), nullptr, this);
    layout->addWidget(m_header);
    m_table = new SettingTable({{QStringLiteral("机器类型"), 1},
                                {QStringLiteral("用户名"), 1},
                                {QStringLiteral("密码"), 1},
                                {QStringLiteral("操作"), 1}},
                               this);
    layout->addWidget(m_table, 1);
    connect(m_header, &SettingHeader::addPressed, &m_controller.credentials(),
            &CredentialSettingController::openCredentialSheet);
}

QString LoginCredentialsSettingPage::titleKey() const {
    return QStringLiteral("登陆设置");
}

QString LoginCredentialsSettingPage::region() const {
    return ViewRegion::loginCredentialsSetting;
}

void LoginCredentialsSettingPage::load() {
    m_header->load();
    m_table->retranslate();
    m_table->clearRows();
    for (const LoginCredentialsModel &credentials : m_controller.credentials().loginCredentialsList()) {
        const QString machineType = credentials.machineType.value_or(QString());
        // The machine type is looked up in the machine-type list to get the translation key shown
        // in the first cell; an absent type is looked up as an empty string.
        const QString typeKey = HiConstant::valueOfKey(HiConstant::machineTypeListTxt(), machineType);
        auto *password = new ElidedLabel(SecretBox::mask(credentials.password.value_or(QString())));
        password->setObjectName(QStringLiteral("passwordText"));
        QToolButton *remove = SettingWidgets::iconButton(QStringLiteral("delete"), QStringLiteral("error"), nullptr);
        remove->setObjectName(QStringLiteral("deleteButton"));
        m_table->addRow({new ElidedLabel(tr_(typeKey)), new ElidedLabel(credentials.username.value_or(QString())),
                         password, SettingWidgets::widgetRow({remove})});
        connect(remove, &QToolButton::clicked, this,
                [this, machineType] { m_controller.credentials().doDelLoginCredentials(machineType); });
    }
}
