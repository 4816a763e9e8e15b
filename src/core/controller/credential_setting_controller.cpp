/*
 * Manages per-machine-type login credentials for the settings page. It reads the list from the
 * login DAO into m_loginCredentialsList and redraws its region. It adds and deletes entries
 * through SettingContext::store, and reloads the list after each change. setCredentialMachineType
 * must be called before doAddLoginCredentials, which reads the type it stored.
 */
#include "controller/credential_setting_controller.h"

#include "app/logger.h"
#include "db/login_credentials_dao.h"
#include "port/ui_port.h"
#include "port/view_regions.h"

CredentialSettingController::CredentialSettingController(SettingContext &context, QObject *parent)
    : QObject(parent), m_context(context) {}

// --- Login Credentials ---

void CredentialSettingController::loadLoginCredentialsSettings() {
    // Without a DAO, nothing is loaded and the region is not redrawn.
    if (!m_context.services().home.loginDao)
        return;
    // A failed read is logged. The previous list is kept, and the region is still redrawn.
    try {
        m_loginCredentialsList = m_context.services().home.loginDao->getLoginCredentialsList();
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("loadLoginCredentialsSettings 读取登陆设定出现异常 - ") +
                    SettingContext::errorText(error));
    }
    m_context.redraw({ViewRegion::loginCredentialsSetting});
}

void CredentialSettingController::setCredentialMachineType(const QString &machineType) {
    m_credentialMachineType = machineType;
}

void CredentialSettingController::openCredentialSheet() {
    m_context.ui().openSheet(SheetId::loginCredentialsSettings);
}

void CredentialSettingController::doDelLoginCredentials(const QString &machineType) {
    m_context.confirmDelete(this, QStringLiteral("确认删除登陆设定吗"), [this, machineType] {
        m_context.store(QStringLiteral("doDelLoginCredentials 删除登陆设定出现异常 - "), [&] {
            Logger::log(QStringLiteral("点击了删除登陆设定条目 ") + machineType);
            m_context.services().home.loginDao->delLoginCredentials(machineType);
        });
        // Reloads in the same callback after store returns, whether or not the delete was stored.
        loadLoginCredentialsSettings();
    });
}

bool CredentialSettingController::doAddLoginCredentials(const QString &username, const QString &password) {
    // The duplicate check uses the loaded list, which is compared with the type set through
    // setCredentialMachineType.
    for (const LoginCredentialsModel &entry : std::as_const(m_loginCredentialsList)) {
        if (entry.machineType == m_credentialMachineType) {
            m_context.ui().alert(QStringLiteral("注意"), QStringLiteral("该机器类型已存在"));
            return false;
        }
    }
    // An empty username or password is refused without a message, and only after the duplicate
    // check.
    if (username.isEmpty() || password.isEmpty())
        return false;
    LoginCredentialsModel record;
    record.machineType = m_credentialMachineType;
    record.username = username;
    record.password = password;
    const bool stored = m_context.store(
        QStringLiteral("doAddLoginCredentials 添加登陆设定出现异常 - "),
        [&] {
            Logger::log(QStringLiteral("添加登陆设定: ") + record.toString());
            m_context.services().home.loginDao->saveLoginCredentials(record);
        },
        500);
    // On a failed store, the sheet stays open and the chosen machine type is kept.
    if (!stored)
        return false;
    m_context.ui().closeSheet(SheetId::loginCredentialsSettings);
    // Only after a successful store are the sheet closed, the type reset and the list reloaded.
    m_credentialMachineType = QStringLiteral("1");
    loadLoginCredentialsSettings();
    return true;
}
