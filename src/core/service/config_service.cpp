#include "config_service.h"

#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "app/logger.h"
#include "app/maker_addresses.h"
#include "app/service_registry.h"
#include "app/theme_mode_store.h"
#include "app/translation_library.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

namespace {

QUrl &defaultProbeUrl() {
    static QUrl url(QString::fromLatin1(orvane_home_url));
    return url;
}

} // namespace

ConfigService::ConfigService(QObject *parent)
    : QObject(parent), probeUrl(defaultProbeUrl()), m_probeClient(new QNetworkAccessManager(this)) {}

void ConfigService::setDefaultProbeUrl(const QUrl &url) {
    defaultProbeUrl() = url;
}

ConfigService *ConfigService::to() {
    return ServiceRegistry::find<ConfigService>();
}

void ConfigService::init() {
    getPlatform();
    initLocale();
    getTheme();
    connect(
        this, &ConfigService::probeFinished, this,
        [this] {
            ServiceRegistry::put(this);
            emit ready();
        },
        Qt::SingleShotConnection);
    network();
}

void ConfigService::getPlatform() {
    // Asked for as start-up always did; nothing needs it afterwards.
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    Q_UNUSED(name);
    Q_UNUSED(version);
}

void ConfigService::initLocale() {
    const std::optional<QString> stored = HiCache::getInstance()->getString(QLatin1String(CacheKey::i18nKey));
    if (stored && !stored->isEmpty()) {
        TranslationLibrary::instance()->setActiveLanguage(*stored);
        Logger::log(QStringLiteral("初始化语言完毕 ") + *stored);
    } else {
        TranslationLibrary::instance()->setActiveLanguage(QString::fromLatin1(TranslationLibrary::fallbackLanguage));
    }
}

void ConfigService::getTheme() {
    const std::optional<ThemeMode> mode = ThemeModeStore::load();
    savedThemeMode = mode ? std::optional<QString>(ThemeModeStore::toText(*mode)) : std::nullopt;
}

void ConfigService::saveThemeMode(const QString &mode) {
    const std::optional<ThemeMode> known = ThemeModeStore::fromText(mode);
    if (!known)
        throw std::invalid_argument("the theme mode must be light, dark or system");
    ThemeModeStore::save(*known);
    savedThemeMode = ThemeModeStore::toText(*known);
}

void ConfigService::network() {
    const QString address = probeUrl.toString();
    QNetworkRequest request(probeUrl);
    // A farm without internet must not hold the first screen for minutes.
    request.setTransferTimeout(probeTimeoutMs);
    QNetworkReply *reply = m_probeClient->get(request);
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply] {
        reply->setProperty("timedOut", true);
        reply->abort(); // name resolution is not covered by the transfer time-out on every platform
    });
    deadline->start(probeTimeoutMs + 500);
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
        if (reply->error() != QNetworkReply::NoError) {
            const bool timedOut =
                reply->property("timedOut").toBool() || reply->error() == QNetworkReply::OperationCanceledError;
            const QString error =
                timedOut ? QStringLiteral("timed out after %1 ms").arg(probeTimeoutMs) : reply->errorString();
            Logger::log(QStringLiteral("请求网络失败:") + address + QLatin1Char(' ') + error);
        }
        reply->deleteLater();
        emit probeFinished();
    });
}

void ConfigService::onLocaleUpdate(const QString &code) {
    HiCache::getInstance()->setString(QLatin1String(CacheKey::i18nKey), code);
    TranslationLibrary::instance()->setActiveLanguage(code);
    Logger::log(QStringLiteral("切换语言 ") + code);
}

void ConfigService::useSystemLocale() {
    TranslationLibrary::instance()->setActiveLanguage(QLocale::languageToCode(QLocale::system().language()));
    HiCache::getInstance()->remove(QLatin1String(CacheKey::i18nKey));
}

void ConfigService::chooseLanguage(const QString &code) {
    if (code == QLatin1String("system"))
        useSystemLocale();
    else
        onLocaleUpdate(code);
}
