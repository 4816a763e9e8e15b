/*
 * Builds the login-credential form: a machine-type drop-down filled from the constant list,
 * required user-name and password fields, and a right-aligned Save. Picking a type writes it to
 * the controller at once. Save shows the field messages and hands both texts to the controller,
 * which decides whether to store them. retranslate relabels the items in place and reselects the
 * controller's current type; it runs at construction and on each language change.
 */
#include "setting/sheets/credential_sheet.h"

#include "app/hi_constant.h"
#include "controller/pc_setting_controller.h"
#include "setting/setting_widgets.h"
#include "setting/sheets/form_field.h"
#include "ui_text.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CredentialSheet::CredentialSheet(PcSettingController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("credentialSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(14);
    m_machineTypeLabel = SettingWidgets::plainLabel(QString(), this);
    layout->addWidget(m_machineTypeLabel);
    m_machineType = new QComboBox(this);
    m_machineType->setObjectName(QStringLiteral("machineTypeBox"));
    for (const KeyValueModel &type : HiConstant::machineTypeListTxt())
        m_machineType->addItem(QString(), type.key);
    layout->addWidget(m_machineType);
    m_username = new FormField(QStringLiteral("用户名"), FormField::Kind::Line, this);
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_username->setRequired(true);
    layout->addWidget(m_username);
    m_password = new FormField(QStringLiteral("密码"), FormField::Kind::Password, this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setRequired(true);
    layout->addWidget(m_password);
    layout->addStretch(1);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    m_save->setMinimumWidth(120);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    // Focus given to the sheet lands on the user-name field.
    setFocusProxy(m_username);

    // activated fires only on a user's choice, so the blocked selectData in retranslate writes
    // nothing back to the controller.
    connect(m_machineType, &QComboBox::activated, this, [this](int index) {
        m_controller.credentials().setCredentialMachineType(m_machineType->itemData(index).toString());
    });
    connect(m_save, &QPushButton::clicked, this, &CredentialSheet::save);
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &CredentialSheet::retranslate);
    retranslate();
}

void CredentialSheet::save() {
    // The messages under the fields; the controller first refuses a machine type that already has a login, then
    // empty fields, and closes the sheet once stored.
    m_username->validate();
    m_password->validate();
    // Called whatever the two validate calls return.
    m_controller.credentials().doAddLoginCredentials(m_username->text(), m_password->text());
}

void CredentialSheet::retranslate() {
    m_machineTypeLabel->setText(tr_(QStringLiteral("机器类型")));
    const QList<KeyValueModel> &types = HiConstant::machineTypeListTxt();
    for (int i = 0; i < types.size(); ++i)
        m_machineType->setItemText(i, tr_(types[i].value.toString()));
    // Shows the type the controller holds, which may have changed since the last retranslate.
    SettingWidgets::selectData(m_machineType, m_controller.credentials().credentialMachineType());
    m_username->retranslate();
    m_password->retranslate();
    m_save->setText(tr_(QStringLiteral("保存")));
}
