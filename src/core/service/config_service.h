#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

// Theme mode, language and the start-up connectivity probe. init() does not block: it emits ready()
// (and registers the service) once the probe has answered, failed or timed out, or at once when the probe is
// switched off. Only the window runs the probe; rigwell-cli and its daemon never call init().
class ConfigService : public QObject {
    Q_OBJECT
public:
    static constexpr int probeTimeoutMs = 3000;

    explicit ConfigService(QObject *parent = nullptr);
    // The registered service, or nullptr before start-up registered it.
    static ConfigService *to();

    // getPlatform, initLocale, getTheme, then the probe; ready() follows when the probe is over.
    void init();

    void getPlatform();
    // Stored "i18n_key_" when present and not empty, else English.
    void initLocale();
    // Reads the theme mode the UI theming saved ("light", "dark" or "system") into savedThemeMode.
    void getTheme();
    // Stores the theme mode chosen on the settings page (kept apart from the settings store's key table).
    void saveThemeMode(const QString &mode);
    // One GET of the probe address (the setting AppSettings::startupProbeUrl, the maker's home page unless changed);
    // the reply is ignored, a failure or time-out is logged. Nothing is sent when the setting
    // AppSettings::startupProbe is off, or the address is not an http or https one. Emits probeFinished().
    void network();
    // The address the probe asks, as stored.
    static QUrl probeUrl();

    // Stores the code under "i18n_key_", makes it the active language and logs it.
    void onLocaleUpdate(const QString &code);
    // The "System" choice: the operating system's language for this run, and no stored choice.
    void useSystemLocale();
    // The settings page's language drop-down: "zh", "en" or "system".
    void chooseLanguage(const QString &code);

    std::optional<QString> savedThemeMode;

signals:
    void probeFinished();
    void ready();

private:
    QNetworkAccessManager *m_probeClient;
};
