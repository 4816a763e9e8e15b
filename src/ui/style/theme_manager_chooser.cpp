/*
 * Passes the settings screen's theme reads and writes straight to the ThemeManager singleton.
 */
#include "style/theme_manager_chooser.h"

#include "style/app_theme.h"

ThemeMode ThemeManagerChooser::themeMode() const {
    return ThemeManager::instance().mode();
}

bool ThemeManagerChooser::setThemeMode(ThemeMode mode) {
    return ThemeManager::instance().setMode(mode);
}
