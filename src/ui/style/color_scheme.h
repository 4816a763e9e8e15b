#pragma once

#include <QColor>

// The colour roles of one theme. Both themes come from the same teal scheme; no colour carries a
// meaning beyond its role.
struct ColorScheme {
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor secondaryContainer;
    QColor tertiary;
    QColor error;
    QColor onError;
    QColor background;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor inverseSurface;
    QColor inverseOnSurface;
    QColor inversePrimary;

    static ColorScheme lightScheme();
    static ColorScheme darkScheme();
};

// Colour roles that several screens share.
namespace AppColors {

QColor surfaceVariant(const ColorScheme &scheme);
// Background of the main panels of the home and settings pages.
QColor settingPageMainBackgroundColor(const ColorScheme &scheme);
QColor navigationVerticalDividerColor(const ColorScheme &scheme);
// The tertiary colour, or the secondary one when a scheme has none.
QColor tertiary(const ColorScheme &scheme);
// The orange background of an alerting machine's address.
QColor alertBackground();

} // namespace AppColors
