// Dialog units to pixels, the way Windows lays out a dialog template: the horizontal base
// unit is the average width of the 52 Latin letters of the dialog's font, the vertical one
// the font's height.
#pragma once

#include <QRect>

class QFont;

struct DialogBaseUnits {
    int x;
    int y;
};

// ((width of "A..Za..z" / 26) + 1) / 2 and the font height, both from the font's metrics.
DialogBaseUnits dialogBaseUnitsOf(const QFont& font);
// The same from a measured width of the 52 letters and a font height.
DialogBaseUnits dialogBaseUnitsFromMetrics(int latinLettersWidth, int fontHeight);

// a * b / c rounded half away from zero (0 when c is 0), as the Windows helper does.
int mulDiv(int a, int b, int c);

// x and width with MulDiv(v, base.x, 4), y and height with MulDiv(v, base.y, 8).
QRect dialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits base);
