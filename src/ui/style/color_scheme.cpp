/*
 * Defines the two fixed themes and a few colours that several screens derive from a scheme. Each
 * factory sets every role explicitly. The AppColors helpers fall back when a role holds an
 * invalid, default-constructed QColor: surfaceVariant falls back to surface and tertiary to
 * secondary. The half-opacity colours build on those fallbacks, so a scheme with only some roles
 * set still yields a colour.
 */
#include "style/color_scheme.h"

ColorScheme ColorScheme::lightScheme() {
    ColorScheme s;
    s.dark = false;
    s.primary = QColor(0x00, 0x6A, 0x60);
    s.onPrimary = QColor(0xFF, 0xFF, 0xFF);
    s.primaryContainer = QColor(0x9E, 0xF2, 0xE4);
    s.onPrimaryContainer = QColor(0x00, 0x20, 0x1C);
    s.secondary = QColor(0x4A, 0x63, 0x5F);
    s.secondaryContainer = QColor(0xCC, 0xE8, 0xE2);
    s.tertiary = QColor(0x45, 0x61, 0x79);
    s.error = QColor(0xBA, 0x1A, 0x1A);
    s.onError = QColor(0xFF, 0xFF, 0xFF);
    s.background = QColor(0xF4, 0xFB, 0xF8);
    s.surface = QColor(0xFA, 0xFD, 0xFB);
    s.onSurface = QColor(0x19, 0x1C, 0x1B);
    s.surfaceVariant = QColor(0xDA, 0xE5, 0xE1);
    s.onSurfaceVariant = QColor(0x3F, 0x49, 0x47);
    s.outline = QColor(0x6F, 0x79, 0x77);
    s.outlineVariant = QColor(0xBE, 0xC9, 0xC6);
    s.inverseSurface = QColor(0x2D, 0x31, 0x30);
    s.inverseOnSurface = QColor(0xEF, 0xF1, 0xEF);
    s.inversePrimary = QColor(0x53, 0xDB, 0xC9);
    return s;
}

// Some dark roles swap with light ones: the dark primary is the light inversePrimary, and the dark
// inversePrimary is the light primary.
ColorScheme ColorScheme::darkScheme() {
    ColorScheme s;
    s.dark = true;
    s.primary = QColor(0x53, 0xDB, 0xC9);
    s.onPrimary = QColor(0x00, 0x37, 0x31);
    s.primaryContainer = QColor(0x00, 0x50, 0x48);
    s.onPrimaryContainer = QColor(0x74, 0xF8, 0xE5);
    s.secondary = QColor(0xB1, 0xCC, 0xC6);
    s.secondaryContainer = QColor(0x33, 0x4B, 0x47);
    s.tertiary = QColor(0xAD, 0xCA, 0xE6);
    s.error = QColor(0xFF, 0xB4, 0xAB);
    s.onError = QColor(0x69, 0x00, 0x05);
    s.background = QColor(0x11, 0x14, 0x13);
    s.surface = QColor(0x19, 0x1C, 0x1B);
    s.onSurface = QColor(0xE0, 0xE3, 0xE1);
    s.surfaceVariant = QColor(0x3F, 0x49, 0x47);
    s.onSurfaceVariant = QColor(0xBE, 0xC9, 0xC6);
    s.outline = QColor(0x89, 0x93, 0x90);
    s.outlineVariant = QColor(0x3F, 0x49, 0x47);
    s.inverseSurface = QColor(0xE0, 0xE3, 0xE1);
    s.inverseOnSurface = QColor(0x2D, 0x31, 0x30);
    s.inversePrimary = QColor(0x00, 0x6A, 0x60);
    return s;
}

namespace AppColors {

namespace {
// The colour is taken by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}
} // namespace

QColor surfaceVariant(const ColorScheme &scheme) {
    // Both built-in schemes set surfaceVariant, so the fallback only matters for other schemes.
    return scheme.surfaceVariant.isValid() ? scheme.surfaceVariant : scheme.surface;
}

QColor settingPageMainBackgroundColor(const ColorScheme &scheme) {
    // Half opacity over whatever is behind the panel, so the result depends on the surface below.
    return withAlpha(surfaceVariant(scheme), 0.5);
}

QColor navigationVerticalDividerColor(const ColorScheme &scheme) {
    // Uses the tertiary fallback, so a scheme without tertiary gets a half-opacity secondary.
    return withAlpha(tertiary(scheme), 0.5);
}

QColor tertiary(const ColorScheme &scheme) {
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

QColor alertBackground() {
    // Fixed, the same in both themes.
    return QColor(0xFF, 0x84, 0x25);
}

} // namespace AppColors
