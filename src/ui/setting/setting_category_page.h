#pragma once

#include <QString>
#include <QWidget>

// One category of the settings screen. A page reads everything it shows from the settings controller and hands
// every choice back to it; the frame asks it to load again when the controller names the page's region and when
// the language or the theme changes.
class SettingCategoryPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The category's name in the left list (a translation key).
    virtual QString titleKey() const = 0;
    // The view region whose redraw this page answers.
    virtual QString region() const = 0;
    // Reads the controller's state and shows it, texts included.
    virtual void load() = 0;
};
