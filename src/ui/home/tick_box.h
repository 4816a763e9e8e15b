#pragma once

#include <Qt>

class QPainter;
class QPalette;
class QRect;
class QWidget;

// Draws the grid's tick box centred in `cell`: the rows' boxes and the header's select-all box are the same box,
// outlined so that an empty box never reads as a ticked one in either theme.
void drawTickBox(QPainter *painter, const QWidget *widget, const QPalette &palette, const QRect &cell,
                 Qt::CheckState state);
