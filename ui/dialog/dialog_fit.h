// The main dialog grows with its texts. The template's sizes in dialog units were made for the
// Windows dialog font, and the texts of the catalogue do not fit them even there; a desktop's
// font is often wider still. Each window measures the texts in the font it really uses; how far
// the whole dialog grows for them is decided here, for both windows alike.
#pragma once

#include <string>
#include <vector>

#include "resources/catalogue.h"

// A text that one of the main dialog's controls shows at one time or another, with the
// control's width in the template.
struct FixedText {
    int controlId;
    std::u16string text;
    int controlWidthDialogUnits = 0;
};

// Every such text in the language: the three labels in all their states (the generic names
// and the unit names), the hint caption, the group box caption, the two buttons, and the
// version fields at their widest.
std::vector<FixedText> mainDialogFixedTexts(Language language);

// What one text asks of its control: the control's width in dialog units, and in pixels what
// the text needs across, with whatever the control's frame takes around it.
struct TextNeed {
    int controlWidthDialogUnits;
    int neededPixels;
};

// Scales are kept in 64ths: 64 is the template's own size.
constexpr int dialogScaleUnit = 64;
// Beyond four times the template's size no text is made to fit: such a font is broken.
constexpr int largestDialogScale = 4 * dialogScaleUnit;

// a * b / c rounded half away from zero (0 when c is 0), as the Windows helper does.
int mulDiv(int a, int b, int c);

// `dialogUnits` across in pixels at horizontal base unit `baseUnitX` and `scale`.
int scaledDialogPixelsX(int dialogUnits, int baseUnitX, int scale);
// `dialogUnits` down in pixels at vertical base unit `baseUnitY` and `scale`.
int scaledDialogPixelsY(int dialogUnits, int baseUnitY, int scale);

// The smallest scale of at least dialogScaleUnit at which every control, mapped with the base
// unit and that scale, is as wide as its text needs; largestDialogScale when none is.
int dialogScaleFor(const std::vector<TextNeed>& needs, int baseUnitX);
