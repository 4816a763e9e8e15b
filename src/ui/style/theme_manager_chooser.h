#pragma once

#include "controller/pc_setting_controller.h"

// The settings screen's theme choice, applied and stored by the window's ThemeManager.
class ThemeManagerChooser : public ThemeChooser {
public:
    ThemeMode themeMode() const override;
    bool setThemeMode(ThemeMode mode) override;
};
