#pragma once

#include <QString>

#include <optional>

enum class ThemeMode { Light, Dark, System };

// The theme choice lives in a settings file of its own (INI, per user, organization "Rigwell",
// application "theme"), under "themeMode" as "light", "dark" or "system". Start-up reads the same key.
namespace ThemeModeStore {

QString toText(ThemeMode mode);
std::optional<ThemeMode> fromText(const QString &text);

// Absent when nothing (or nothing readable) is stored: a first start.
std::optional<ThemeMode> load();
// Throws SettingsWriteError when the file cannot be written.
void save(ThemeMode mode);

} // namespace ThemeModeStore
