#include "ui/qt/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <cstdint>
#include <cstdlib>

DialogBaseUnits dialogBaseUnitsFromMetrics(int latinLettersWidth, int fontHeight) {
    return {(latinLettersWidth / 26 + 1) / 2, fontHeight};
}

DialogBaseUnits dialogBaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int lettersWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return dialogBaseUnitsFromMetrics(lettersWidth, metrics.height());
}

int mulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t divisor = c;
    const std::int64_t magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
    return static_cast<int>(((product < 0) != (divisor < 0)) ? -magnitude : magnitude);
}

QRect dialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits base) {
    return QRect(mulDiv(x, base.x, 4), mulDiv(y, base.y, 8), mulDiv(width, base.x, 4), mulDiv(height, base.y, 8));
}
