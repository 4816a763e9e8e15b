/*
 * Converts the theme choice to and from its stored word and reads or writes it through a QSettings
 * file of its own. load gives nothing for an absent or unknown word, and save writes at once and
 * checks the outcome.
 */
#include "theme_mode_store.h"

#include "settings_errors.h"

#include <QSettings>

namespace {

const QString kThemeModeKey = QStringLiteral("themeMode");

QSettings themeSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Rigwell"), QStringLiteral("theme"));
}

} // namespace

namespace ThemeModeStore {

// Every value that is not Light or Dark is written as "system".
QString toText(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

std::optional<ThemeMode> fromText(const QString &text) {
    // Trimming and lower-casing mean " Dark " and "LIGHT" are accepted as well.
    const QString name = text.trimmed().toLower();
    if (name == QLatin1String("light"))
        return ThemeMode::Light;
    if (name == QLatin1String("dark"))
        return ThemeMode::Dark;
    if (name == QLatin1String("system"))
        return ThemeMode::System;
    return std::nullopt;
}

std::optional<ThemeMode> load() {
    return fromText(themeSettings().value(kThemeModeKey).toString());
}

void save(ThemeMode mode) {
    QSettings settings = themeSettings();
    settings.setValue(kThemeModeKey, toText(mode));
    // sync forces the write now, so a failure shows in status here rather than later.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw SettingsWriteError(settings.fileName());
}

} // namespace ThemeModeStore
