/*
 * Sets up the process before the first window: resources, the display and desktop-file names and
 * icon, the fixed-size font, then the stored theme.
 */
#include "shell/ui_setup.h"

#include "style/app_theme.h"
#include "ui_resources.h"

#include <QApplication>
#include <QIcon>

void prepareUiApplication(QApplication &app) {
    initUiResources();
    QApplication::setApplicationDisplayName(QStringLiteral("Rigwell"));
    QGuiApplication::setDesktopFileName(QStringLiteral("rigwell"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/app_icon.svg")));
    AppTheme::applyFont(app);
    ThemeManager::instance().applyStoredMode();
}
