#pragma once

class QApplication;

// Everything the widgets need before the first window: our resources, the font with its CJK fallback,
// the Fusion style with the stored theme, the application icon and desktop-file name.
void prepareUiApplication(QApplication &app);
