/*
 * Turns a ColorScheme into a Qt palette and a short style sheet, and keeps the single ThemeManager
 * that chooses light or dark from the chosen mode and installs them for the whole application. The
 * manager is a function-local singleton whose constructor samples the platform palette before any
 * of ours replaces it. Both applyStoredMode and setMode end in apply, which swaps the scheme, sets
 * Fusion once, installs the palette and style sheet, and emits changed so widgets repaint from
 * scheme().
 */
#include "style/app_theme.h"

#include "app/logger.h"
#include "app/settings_errors.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleHints>

namespace AppTheme {

QPalette palette(const ColorScheme &s) {
    QPalette p;
    // One disabled colour, onSurface at 38% opacity, is shared by the three disabled text roles
    // below.
    const QColor disabledText = [&] {
        QColor c = s.onSurface;
        c.setAlphaF(0.38F);
        return c;
    }();
    p.setColor(QPalette::Window, s.surface);
    p.setColor(QPalette::WindowText, s.onSurface);
    // Text fields are plain white in the light theme and take the scheme's background in the dark
    // one.
    p.setColor(QPalette::Base, s.dark ? s.background : QColor(Qt::white));
    p.setColor(QPalette::AlternateBase, AppColors::settingPageMainBackgroundColor(s));
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.outline);
    p.setColor(QPalette::Button, s.dark ? s.surfaceVariant : s.surface);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::LinkVisited, s.tertiary);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.inverseOnSurface);
    // lighter(130) gives the dark theme a light edge 30% brighter than surfaceVariant.
    p.setColor(QPalette::Light, s.dark ? s.surfaceVariant.lighter(130) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, s.outlineVariant);
    p.setColor(QPalette::Mid, s.outline);
    p.setColor(QPalette::Dark, s.dark ? s.background : s.outline);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 120));
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, s.outline);
    return p;
}

QString styleSheet(const ColorScheme &s) {
    // The pressed shade is surfaceVariant 20% lighter in the dark theme and surfaceVariant as it
    // is in the light one. Hover and pressed both use it through %5.
    const QString pressed = s.dark ? s.surfaceVariant.lighter(120).name() : s.surfaceVariant.name();
    // The nine names fill %1 to %9. The lowest placeholder left, %10, is then filled with the
    // surface colour by the second arg call.
    return QStringLiteral(
               "QToolTip { color: %1; background-color: %2; border: none; padding: 4px 6px; border-radius: 4px; }"
               "QPushButton { border: 1px solid %3; border-radius: 6px; padding: 5px 14px; background-color: %4; }"
               "QPushButton:hover { background-color: %5; }"
               "QPushButton:pressed { background-color: %5; }"
               "QPushButton:default { background-color: %6; color: %7; border-color: %6; }"
               "QPushButton:disabled { color: %8; }"
               "QPushButton[destructive=\"true\"] { color: %9; background-color: %10; border-color: %9; }")
        .arg(s.inverseOnSurface.name(), s.inverseSurface.name(), s.outlineVariant.name(), s.surface.name(), pressed,
             s.primary.name(), s.onPrimary.name(), s.outline.name(), s.error.name())
        .arg(s.surface.name());
}

void applyFont(QApplication &app) {
    // Starting from the application font keeps its other attributes; only the families and the
    // size change.
    QFont font = app.font();
    font.setFamilies({QStringLiteral("MiSans"), QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("sans-serif")});
    // A fixed pixel size: the desktop's text-size setting does not scale the program's text.
    font.setPixelSize(14);
    app.setFont(font);
}

} // namespace AppTheme

ThemeManager &ThemeManager::instance() {
    static ThemeManager manager;
    return manager;
}

// The scheme starts as light, so scheme() has a value before the first apply.
ThemeManager::ThemeManager() : m_scheme(ColorScheme::lightScheme()) {
    // Read before our own palette replaces the platform's: afterwards it can no longer be asked.
    const QPalette platform = QGuiApplication::palette();
    // Dark means the window background is darker than its text. For example, a white window
    // (lightness 255) with black text (0) gives false.
    m_systemDark = platform.color(QPalette::Window).lightness() < platform.color(QPalette::WindowText).lightness();
}

void ThemeManager::applyStoredMode() {
    // With nothing stored, the mode is System.
    m_mode = ThemeModeStore::load().value_or(ThemeMode::System);
    apply();
}

bool ThemeManager::setMode(ThemeMode mode) {
    // The mode is set before saving, so a failed save still changes what is shown.
    m_mode = mode;
    bool stored = true;
    try {
        ThemeModeStore::save(mode);
    } catch (const SettingsWriteError &error) {
        Logger::log(error.message()); // shown now, but the next start uses the theme that is stored
        stored = false;
    }
    apply();
    return stored;
}

bool ThemeManager::systemPrefersDark() const {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // On Qt 6.5 and later the desktop's hint decides, unless it is Unknown. Otherwise the startup
    // sample is used, and that sample is never updated afterwards.
    const Qt::ColorScheme hinted = QGuiApplication::styleHints()->colorScheme();
    if (hinted != Qt::ColorScheme::Unknown)
        return hinted == Qt::ColorScheme::Dark;
#endif
    return m_systemDark;
}

void ThemeManager::apply() {
    // Light always gives the light scheme; System follows systemPrefersDark.
    const bool dark = m_mode == ThemeMode::Dark || (m_mode == ThemeMode::System && systemPrefersDark());
    m_scheme = dark ? ColorScheme::darkScheme() : ColorScheme::lightScheme();
    // Without a QApplication only the scheme changes and the signal is still emitted.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Once: with a style sheet in force the style's own name is no longer readable.
        static const bool fusionSet = (QApplication::setStyle(QStringLiteral("Fusion")), true);
        Q_UNUSED(fusionSet);
        // Palette first, then the style sheet that draws over it.
        QApplication::setPalette(AppTheme::palette(m_scheme));
        app->setStyleSheet(AppTheme::styleSheet(m_scheme));
    }
    emit changed();
}
