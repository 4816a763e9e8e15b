#pragma once

#include "controller/setting_context.h"
#include "model/login_credentials_model.h"

#include <QList>
#include <QObject>
#include <QString>

// The Login Credentials page and its sheet: the miners' web logins per machine type. Main thread only.
class CredentialSettingController : public QObject {
public:
    explicit CredentialSettingController(SettingContext &context, QObject *parent = nullptr);

    QList<LoginCredentialsModel> loginCredentialsList() const { return m_loginCredentialsList; }
    void loadLoginCredentialsSettings();
    const QString &credentialMachineType() const { return m_credentialMachineType; }
    void setCredentialMachineType(const QString &machineType);
    void openCredentialSheet();
    void doDelLoginCredentials(const QString &machineType);
    // The credential sheet's Save; true when stored.
    bool doAddLoginCredentials(const QString &username, const QString &password);

private:
    SettingContext &m_context;
    QList<LoginCredentialsModel> m_loginCredentialsList;
    QString m_credentialMachineType = QStringLiteral("1");
};
