#include "default_login.h"

#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "app/secret_box.h"

namespace DefaultLogin {
namespace {

const QString kFactoryUser = QStringLiteral("root");
const QString kFactoryPassword = QStringLiteral("vulk");

QString stored(const char *key) {
    return HiCache::getInstance()->getString(QString::fromLatin1(key)).value_or(QString());
}

} // namespace

QString user() {
    const QString value = stored(CacheKey::defaultLoginUserKey);
    return value.isEmpty() ? kFactoryUser : value;
}

QString password() {
    const QString value = SecretBox::open(stored(CacheKey::defaultLoginPasswordKey));
    return value.isEmpty() ? kFactoryPassword : value;
}

void set(const QString &newUser, const QString &newPassword) {
    HiCache::getInstance()->setString(QString::fromLatin1(CacheKey::defaultLoginUserKey), newUser);
    HiCache::getInstance()->setString(QString::fromLatin1(CacheKey::defaultLoginPasswordKey),
                                      SecretBox::seal(newPassword));
}

LoginCredentialsModel resolve(const LoginCredentialsModel &credentials) {
    LoginCredentialsModel result = credentials;
    if (!result.username || result.username->isEmpty())
        result.username = user();
    if (!result.password || result.password->isEmpty())
        result.password = password();
    return result;
}

} // namespace DefaultLogin
