/*
 * Derives the dialog base units from a Qt font and maps template rectangles to pixels with the
 * shared scaling functions.
 */
#include "ui/qt/dialog_units.h"

#include <QFont>
#include <QFontMetrics>

DialogBaseUnits dialogBaseUnitsFromMetrics(int latinLettersWidth, int fontHeight) {
    // Example: 52 letters 338 pixels wide give 338 / 26 = 13, plus 1, halved to 7, which is the
    // 6.5-pixel average rounded up.
    return {(latinLettersWidth / 26 + 1) / 2, fontHeight};
}

DialogBaseUnits dialogBaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int lettersWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return dialogBaseUnitsFromMetrics(lettersWidth, metrics.height());
}

QRect dialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits base, int scale) {
    return QRect(scaledDialogPixelsX(x, base.x, scale), scaledDialogPixelsY(y, base.y, scale),
                 scaledDialogPixelsX(width, base.x, scale), scaledDialogPixelsY(height, base.y, scale));
}
