#pragma once

#include "app/theme_mode_store.h"
#include "style/color_scheme.h"

#include <QObject>
#include <QPalette>
#include <QString>

class QApplication;

// Turns a colour scheme into what Qt Widgets draw with: the Fusion style, a palette and a small
// style sheet for what the palette cannot say (rounded buttons, tooltips, destructive buttons).
namespace AppTheme {

QPalette palette(const ColorScheme &scheme);
QString styleSheet(const ColorScheme &scheme);

// "MiSans" first, then fonts that carry Latin and CJK glyphs, so Chinese renders where MiSans is absent.
void applyFont(QApplication &app);

} // namespace AppTheme

// The application's theme: the chosen mode, the scheme in force, and the signal widgets redraw on.
// The chosen mode is stored at once; "System" follows the desktop's light or dark setting.
class ThemeManager : public QObject {
    Q_OBJECT

public:
    static ThemeManager &instance();

    // Applies the stored mode, or System on a first start. Call once the QApplication exists.
    void applyStoredMode();

    ThemeMode mode() const { return m_mode; }
    // Applies the mode and stores it; false when it could not be stored (it applies all the same).
    bool setMode(ThemeMode mode);

    bool isDark() const { return m_scheme.dark; }
    const ColorScheme &scheme() const { return m_scheme; }

signals:
    void changed();

private:
    ThemeManager();
    void apply();
    bool systemPrefersDark() const;

    ThemeMode m_mode = ThemeMode::System;
    ColorScheme m_scheme;
    bool m_systemDark = false;
};
