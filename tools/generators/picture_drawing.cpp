#include "tools/generators/picture_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {}  // namespace

const EmblemColours emblemRenderings[3] = {
    {{245, 130, 20}, {18, 44, 112}, {32, 72, 150}, {255, 186, 32}},
    {{250, 142, 30}, {22, 52, 124}, {38, 82, 162}, {255, 196, 48}},
    {{236, 120, 16}, {14, 38, 100}, {28, 64, 138}, {250, 176, 24}},
};

namespace {

const Rgb keyGreen = {0, 255, 0};
const Rgb plateBlue = {18, 44, 112};
const Rgb letterWhite = {255, 255, 255};

// ---- the emblem: a shield with an orange rim and a lightning bolt, in unit coordinates
// (u to the right, v downwards, both 0..1).

enum class EmblemPart { Outside, Border, FieldLeft, FieldRight, Bolt };

bool insideShield(double u, double v) {
    constexpr double top = 0.04, shoulder = 0.50, bottom = 0.96, halfWidth = 0.44, corner = 0.07;
    if (v < top || v > bottom) return false;
    const double dx = std::fabs(u - 0.5);
    if (v <= shoulder) {
        if (dx > halfWidth) return false;
        // Rounded upper corners.
        const double cx = halfWidth - corner, cy = top + corner;
        if (dx > cx && v < cy) return std::hypot(dx - cx, v - cy) <= corner;
        return true;
    }
    // Below the shoulder the sides close in an elliptic arc to the point at the bottom.
    const double t = (v - shoulder) / (bottom - shoulder);
    return dx <= halfWidth * std::sqrt(1.0 - t * t);
}

bool insidePolygon(double u, double v, const std::vector<std::array<double, 2>>& points) {
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto& a = points[i];
        const auto& b = points[j];
        if ((a[1] > v) != (b[1] > v) && u < (b[0] - a[0]) * (v - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
    }
    return inside;
}

EmblemPart emblemPartAt(double u, double v) {
    static const std::vector<std::array<double, 2>> bolt = {{0.60, 0.15}, {0.33, 0.55}, {0.48, 0.55}, {0.39, 0.86},
                                                            {0.69, 0.43}, {0.54, 0.43}, {0.65, 0.15}};
    if (!insideShield(u, v)) return EmblemPart::Outside;
    // The field is the shield shrunk about its middle; what lies between is the rim.
    constexpr double scale = 0.80, centreV = 0.48;
    if (!insideShield((u - 0.5) / scale + 0.5, (v - centreV) / scale + centreV)) return EmblemPart::Border;
    if (insidePolygon(u, v, bolt)) return EmblemPart::Bolt;
    return u < 0.5 ? EmblemPart::FieldLeft : EmblemPart::FieldRight;
}

Rgb colourOf(EmblemPart part, const EmblemColours& colours) {
    switch (part) {
        case EmblemPart::Border:
            return colours.border;
        case EmblemPart::FieldLeft:
            return colours.fieldLeft;
        case EmblemPart::FieldRight:
            return colours.fieldRight;
        case EmblemPart::Bolt:
            return colours.bolt;
        case EmblemPart::Outside:
            break;
    }
    return keyGreen;
}

// The emblem at `size` pixels with smooth edges: 4 x 4 samples per pixel give the alpha and
// the mean colour of the covered part. The alpha depends only on the shape, so every rendering
// of one size shares it.
}  // namespace

RgbaImage renderIcon(int size, const EmblemColours& colours) {
    constexpr int samples = 4;
    RgbaImage image{size, std::vector<RgbaPixel>(static_cast<std::size_t>(size * size))};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int covered = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double u = (x + (sx + 0.5) / samples) / size;
                    const double v = (y + (sy + 0.5) / samples) / size;
                    const EmblemPart part = emblemPartAt(u, v);
                    if (part == EmblemPart::Outside) continue;
                    const Rgb c = colourOf(part, colours);
                    ++covered, r += c.r, g += c.g, b += c.b;
                }
            }
            RgbaPixel& p = image.pixels[static_cast<std::size_t>(y * size + x)];
            if (covered == 0) {
                p = {0, 0, 0, 0};
            } else {
                p = {static_cast<std::uint8_t>(r / covered), static_cast<std::uint8_t>(g / covered),
                     static_cast<std::uint8_t>(b / covered),
                     static_cast<std::uint8_t>((covered * 255 + samples * samples / 2) / (samples * samples))};
            }
        }
    }
    return image;
}

namespace {

// ---- the block font of the logo: 5 x 7 cells per letter.

const char* glyphRows(char letter) {
    switch (letter) {
        case 'Z':
            return "11111"
                   "00001"
                   "00010"
                   "00100"
                   "01000"
                   "10000"
                   "11111";
        case 'E':
            return "11111"
                   "10000"
                   "10000"
                   "11110"
                   "10000"
                   "10000"
                   "11111";
        case 'L':
            return "10000"
                   "10000"
                   "10000"
                   "10000"
                   "10000"
                   "10000"
                   "11111";
        case 'M':
            return "10001"
                   "11011"
                   "10101"
                   "10101"
                   "10001"
                   "10001"
                   "10001";
        case 'A':
            return "01110"
                   "10001"
                   "10001"
                   "11111"
                   "10001"
                   "10001"
                   "10001";
        case 'R':
            return "11110"
                   "10001"
                   "10001"
                   "11110"
                   "10100"
                   "10010"
                   "10001";
        case 'I':
            return "11111"
                   "00100"
                   "00100"
                   "00100"
                   "00100"
                   "00100"
                   "11111";
        case 'N':
            return "10001"
                   "11001"
                   "10101"
                   "10011"
                   "10001"
                   "10001"
                   "10001";
        default:
            return "00000"
                   "00000"
                   "00000"
                   "00000"
                   "00000"
                   "00000"
                   "00000";
    }
}

void fillRect(RgbImage& image, int x0, int y0, int x1, int y1, Rgb colour) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) image.at(x, y) = colour;
    }
}

// A rectangle with rounded corners of radius `radius`, hard-edged.
void fillRoundedRect(RgbImage& image, int x0, int y0, int x1, int y1, int radius, Rgb colour) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double cx = std::clamp(px, double(x0 + radius), double(x1 - radius));
            const double cy = std::clamp(py, double(y0 + radius), double(y1 - radius));
            if (std::hypot(px - cx, py - cy) <= radius) image.at(x, y) = colour;
        }
    }
}

// Letters of `cell` pixels per font cell, leaning right by one pixel every `lean` rows.
void drawWord(RgbImage& image, const char* word, int left, int top, int cell, int gap, int lean, Rgb colour) {
    const int glyphHeight = 7 * cell;
    for (int i = 0; word[i] != '\0'; ++i) {
        const char* rows = glyphRows(word[i]);
        const int glyphLeft = left + i * (5 * cell + gap);
        for (int y = 0; y < glyphHeight; ++y) {
            const int shift = (glyphHeight - 1 - y) / lean;
            for (int x = 0; x < 5 * cell; ++x) {
                if (rows[(y / cell) * 5 + x / cell] == '1') image.at(glyphLeft + x + shift, top + y) = colour;
            }
        }
    }
}

}  // namespace

RgbImage drawLogo() {
    constexpr int width = 365, height = 122;
    RgbImage logo(width, height, keyGreen);
    // The name plate runs behind the emblem; its lower edge carries an orange stripe.
    fillRoundedRect(logo, 56, 18, 363, 104, 12, plateBlue);
    fillRect(logo, 124, 84, 356, 88, emblemRenderings[0].border);
    drawWord(logo, "ZELMARIN", 124, 36, 5, 4, 7, letterWhite);
    // The emblem on the left, hard-edged so that no pixel blends into the key colour.
    constexpr int emblemLeft = 2, emblemTop = 2, emblemSize = 118;
    for (int y = 0; y < emblemSize; ++y) {
        for (int x = 0; x < emblemSize; ++x) {
            const EmblemPart part = emblemPartAt((x + 0.5) / emblemSize, (y + 0.5) / emblemSize);
            if (part != EmblemPart::Outside) {
                logo.at(emblemLeft + x, emblemTop + y) = colourOf(part, emblemRenderings[0]);
            }
        }
    }
    return logo;
}
