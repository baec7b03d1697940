// Dialog units to pixels, the way Windows lays out a dialog template: the horizontal base
// unit is the average width of the 52 Latin letters of the dialog's font, the vertical one
// the font's height.
#pragma once

#include <QRect>

#include "ui/dialog/dialog_fit.h"

class QFont;

struct DialogBaseUnits {
    int x;
    int y;
};

// ((width of "A..Za..z" / 26) + 1) / 2 and the font height, both from the font's metrics.
DialogBaseUnits dialogBaseUnitsOf(const QFont& font);
// The same from a measured width of the 52 letters and a font height.
DialogBaseUnits dialogBaseUnitsFromMetrics(int latinLettersWidth, int fontHeight);

// x and width with MulDiv(v, base.x, 4), y and height with MulDiv(v, base.y, 8), each grown by
// the scale (in 64ths).
QRect dialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits base, int scale = dialogScaleUnit);
