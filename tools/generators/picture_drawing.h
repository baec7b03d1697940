// Drawing the program's pictures: the emblem at any size and the logo with its key colour.
#pragma once

#include "tools/generators/picture.h"

// The colours of one rendering of the emblem.
struct EmblemColours {
    Rgb border;
    Rgb fieldLeft;
    Rgb fieldRight;
    Rgb bolt;
};

// The three renderings that the icon group holds, the first one also for the Linux icons.
extern const EmblemColours emblemRenderings[3];

// The emblem at `size` pixels with smooth edges (alpha from 4 x 4 samples per pixel).
RgbaImage renderIcon(int size, const EmblemColours& colours);
// The logo: the emblem and the word ZELMARIN on a pure green key colour.
RgbImage drawLogo();
