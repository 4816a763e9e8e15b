#pragma once

#include "model/login_credentials_model.h"

#include <QList>
#include <QString>

class HiDBManager;

// Owns tb_login_credentials. Passwords are sealed on the way in and opened on the way out,
// so callers always see plain passwords. Failures throw DbError.
class LoginCredentialsDao {
public:
    explicit LoginCredentialsDao(HiDBManager *manager);

    // The newest 20 rows.
    QList<LoginCredentialsModel> getLoginCredentialsList();
    // The first row of the machine type ("1" Tessel, "2" Antminer); every field absent when there is none.
    LoginCredentialsModel getLoginCredentials(const QString &machineType);
    // Plain insert; returns the new row id.
    qint64 saveLoginCredentials(const LoginCredentialsModel &model);
    // Deletes every row of the machine type; returns the number deleted.
    int delLoginCredentials(const QString &machineType);

private:
    HiDBManager *m_manager;
};
