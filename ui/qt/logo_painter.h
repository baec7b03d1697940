// The maker's logo, drawn on the main dialog right of the version group box, scaled down and
// with its pure green background left out.
#pragma once

#include <QImage>

class QPainter;
class QWidget;

// The bitmap scaled to width x height without smoothing, every pure green pixel made fully
// transparent, so that no green (and no blend of green) reaches the screen.
QImage keyedLogoImage(const QImage& bitmap, int width, int height);

// Loads the logo bitmap anew, places it from the dialog's and the group box's screen
// rectangles and draws it with `painter` in the dialog's client coordinates.
void paintLogo(QPainter& painter, const QWidget& dialog, const QWidget& groupBox);
