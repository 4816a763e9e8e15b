#pragma once

#include "model/login_credentials_model.h"

#include <QString>

// The miners' factory login (user "root", password "vulk" unless the operator changes it), kept as
// a setting rather than in the code paths. Commands that need a login fall back to it when the stored
// credentials leave the user or the password empty.
namespace DefaultLogin {

QString user();
QString password();
// Stores both; the password is sealed at rest.
void set(const QString &user, const QString &password);
// The stored credentials with every empty or absent field filled from the defaults.
LoginCredentialsModel resolve(const LoginCredentialsModel &stored);

} // namespace DefaultLogin
