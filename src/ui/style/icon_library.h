#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Our monochrome SVG icons (":/icons/<name>.svg"), tinted at run time so one drawing serves the light
// and the dark theme. Names: home, home_filled, report, report_filled, settings, settings_filled, shop, help, search,
// clear, refresh, columns, close, folder, info, eye, eye_off, and the machine-table actions (actionIconName).
namespace IconLibrary {

QString path(const QString &name);

// The icon drawn in `color`, sharp at the screen's device pixel ratio. An unknown name gives a null pixmap.
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &name, const QColor &color);

// Icon name of a machine-table action button by its code ("1" LED on … "14" export); empty when unknown.
QString actionIconName(const QString &code);

} // namespace IconLibrary
