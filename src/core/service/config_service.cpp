/*
 * Runs the window's start-up configuration. Platform, language and theme mode are read at once,
 * then one connectivity probe is sent, and readiness follows its end. init() connects a one-shot
 * handler to probeFinished that registers the service and emits ready(). network() emits
 * probeFinished once per call: queued when nothing is sent, otherwise from the reply's finished
 * handler. Language choices go to AppSettings and the TranslationLibrary, and theme choices to
 * ThemeModeStore.
 */
#include "config_service.h"

#include "app/app_settings.h"
#include "app/logger.h"
#include "app/service_registry.h"
#include "app/theme_mode_store.h"
#include "app/translation_library.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

ConfigService::ConfigService(QObject *parent) : QObject(parent), m_probeClient(new QNetworkAccessManager(this)) {}

QUrl ConfigService::probeUrl() {
    return QUrl(AppSettings::startupProbeUrl.get());
}

ConfigService *ConfigService::to() {
    return ServiceRegistry::find<ConfigService>();
}

void ConfigService::init() {
    getPlatform();
    initLocale();
    getTheme();
    // Single-shot, so a later probeFinished from another network() call neither registers the
    // service again nor repeats ready().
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
    const std::optional<QString> stored = AppSettings::language.stored();
    // A stored empty string counts as no choice and falls back like a missing one.
    if (stored && !stored->isEmpty()) {
        TranslationLibrary::instance()->setActiveLanguage(*stored);
        Logger::log(QStringLiteral("初始化语言完毕 ") + *stored);
    } else {
        TranslationLibrary::instance()->setActiveLanguage(QString::fromLatin1(TranslationLibrary::fallbackLanguage));
    }
}

void ConfigService::getTheme() {
    const std::optional<ThemeMode> mode = ThemeModeStore::load();
    // No saved mode leaves savedThemeMode empty rather than holding a default.
    savedThemeMode = mode ? std::optional<QString>(ThemeModeStore::toText(*mode)) : std::nullopt;
}

void ConfigService::saveThemeMode(const QString &mode) {
    const std::optional<ThemeMode> known = ThemeModeStore::fromText(mode);
    // Thrown before anything is saved, so the store and savedThemeMode keep their old values.
    if (!known)
        throw std::invalid_argument("the theme mode must be light, dark or system");
    ThemeModeStore::save(*known);
    // Holds the text made from the parsed mode, not the argument as the caller spelled it.
    savedThemeMode = ThemeModeStore::toText(*known);
}

void ConfigService::network() {
    // Queued so probeFinished, and with it ready(), arrives after init() returns, letting a caller
    // connect to ready() after calling init().
    const auto finishLater = [this] {
        QMetaObject::invokeMethod(this, &ConfigService::probeFinished, Qt::QueuedConnection);
    };
    if (!AppSettings::startupProbe.get()) {
        // An isolated farm network: nothing leaves the computer at start.
        Logger::log(QStringLiteral("启动网络探测已关闭"));
        finishLater();
        return;
    }
    const QUrl url = probeUrl();
    const QString address = url.toString();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Logger::log(QStringLiteral("请求网络失败:") + address + QStringLiteral(" not an http or https address"));
        finishLater();
        return;
    }
    QNetworkRequest request(url);
    // The page is not read: a redirect elsewhere is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A farm without internet must not hold the first screen for minutes.
    request.setTransferTimeout(probeTimeoutMs);
    QNetworkReply *reply = m_probeClient->get(request);
    // The page itself is never read: the first answer (its headers) is all the probe needs, so the exchange ends
    // there and a peer that sends without end costs nothing.
    reply->setReadBufferSize(64 * 1024);
    // Marking the reply as answered before aborting lets the finished handler treat the resulting
    // cancel error as success.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        reply->setProperty("answered", true);
        reply->abort();
    });
    // A child of the reply, so the timer is deleted with it and cannot fire after the reply is
    // gone.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply] {
        reply->setProperty("timedOut", true);
        reply->abort(); // name resolution is not covered by the transfer time-out on every platform
    });
    // With probeTimeoutMs at 3000 the timer fires at 3500 ms, after the transfer time-out has had
    // its chance.
    deadline->start(probeTimeoutMs + 500);
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
        if (reply->error() != QNetworkReply::NoError && !reply->property("answered").toBool()) {
            // Qt reports an expired transfer time-out as OperationCanceledError, so that error
            // also counts as a time-out.
            const bool timedOut =
                reply->property("timedOut").toBool() || reply->error() == QNetworkReply::OperationCanceledError;
            const QString error =
                timedOut ? QStringLiteral("timed out after %1 ms").arg(probeTimeoutMs) : reply->errorString();
            Logger::log(QStringLiteral("请求网络失败:") + address + QLatin1Char(' ') + error);
        }
        // Deleted after this handler returns rather than from inside its own signal.
        reply->deleteLater();
        emit probeFinished();
    });
}

void ConfigService::onLocaleUpdate(const QString &code) {
    // Stored first, so initLocale applies this code at the next start.
    AppSettings::language.set(code);
    TranslationLibrary::instance()->setActiveLanguage(code);
    Logger::log(QStringLiteral("切换语言 ") + code);
}

void ConfigService::useSystemLocale() {
    // For example, a Chinese system locale gives "zh".
    TranslationLibrary::instance()->setActiveLanguage(QLocale::languageToCode(QLocale::system().language()));
    // With no stored choice, initLocale picks the fallback language at the next start, not the
    // system one.
    AppSettings::language.remove();
}

void ConfigService::chooseLanguage(const QString &code) {
    // Any other code goes to onLocaleUpdate unchecked.
    if (code == QLatin1String("system"))
        useSystemLocale();
    else
        onLocaleUpdate(code);
}
