/*
 * Reads and stores the fallback login kept in AppSettings, passing the password through SecretBox
 * in both directions, and fills gaps in stored credentials from it.
 */
#include "default_login.h"

#include "app/app_settings.h"
#include "app/secret_box.h"

namespace DefaultLogin {

// An empty stored value counts as absent: the factory login.
QString user() {
    const QString value = AppSettings::defaultLoginUser.stored().value_or(QString());
    return value.isEmpty() ? AppSettings::defaultLoginUser.defaultValue() : value;
}

QString password() {
    // Any empty result of opening, including one from an absent stored value, falls back to the
    // setting's default.
    const QString value = SecretBox::open(AppSettings::defaultLoginPassword.stored().value_or(QString()));
    return value.isEmpty() ? AppSettings::defaultLoginPassword.defaultValue() : value;
}

void set(const QString &newUser, const QString &newPassword) {
    AppSettings::defaultLoginUser.set(newUser);
    AppSettings::defaultLoginPassword.set(SecretBox::seal(newPassword));
}

LoginCredentialsModel resolve(const LoginCredentialsModel &credentials) {
    LoginCredentialsModel result = credentials;
    // A field that is set and not empty is kept as it is.
    if (!result.username || result.username->isEmpty())
        result.username = user();
    if (!result.password || result.password->isEmpty())
        result.password = password();
    return result;
}

} // namespace DefaultLogin
