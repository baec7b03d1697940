// Draws the program's pictures: the logo bitmap 121 (emblem and the word ZELMARIN on a pure
// green key colour), the icon group 123 (three renderings of the emblem at 32, 16 and 48
// pixels) and PNG copies of the icon for the Linux icon theme. Deterministic: the same files
// on every run.
//
//   make_pictures <resources folder>
//
// writes logo.bmp, icon.ico and icons/miralo60-updater-<n>.png (n = 16, 32, 48, 128), the
// hicolor theme icons the Linux install puts under <n>x<n>/apps/miralo60-updater.png.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// The colours of one rendering of the emblem.
struct EmblemColours {
    Rgb border;
    Rgb fieldLeft;
    Rgb fieldRight;
    Rgb bolt;
};

const EmblemColours emblemRenderings[] = {
    {{245, 130, 20}, {18, 44, 112}, {32, 72, 150}, {255, 186, 32}},
    {{250, 142, 30}, {22, 52, 124}, {38, 82, 162}, {255, 196, 48}},
    {{236, 120, 16}, {14, 38, 100}, {28, 64, 138}, {250, 176, 24}},
};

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

// ---- images

struct RgbImage {
    int width, height;
    std::vector<Rgb> pixels;  // top row first
    RgbImage(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
    Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct RgbaPixel {
    std::uint8_t r, g, b, a;
};

struct RgbaImage {
    int size;
    std::vector<RgbaPixel> pixels;  // top row first
};

// The emblem at `size` pixels with smooth edges: 4 x 4 samples per pixel give the alpha and
// the mean colour of the covered part. The alpha depends only on the shape, so every rendering
// of one size shares it.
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

// ---- file formats (little-endian)

void putU16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}
void putU32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bitsPerPixel, std::uint32_t imageBytes,
                   std::uint32_t pixelsPerMetre) {
    putU32(out, 40);
    putU32(out, static_cast<std::uint32_t>(width));
    putU32(out, static_cast<std::uint32_t>(height));
    putU16(out, 1);  // planes
    putU16(out, static_cast<unsigned>(bitsPerPixel));
    putU32(out, 0);  // uncompressed
    putU32(out, imageBytes);
    putU32(out, pixelsPerMetre);
    putU32(out, pixelsPerMetre);
    putU32(out, 0);  // no colour table
    putU32(out, 0);
}

// 24-bit bottom-up bitmap file with a 40-byte info header.
std::vector<std::uint8_t> encodeBmp(const RgbImage& image) {
    const int rowBytes = (image.width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * image.height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    putU32(out, 14 + 40 + pixelBytes);
    putU32(out, 0);
    putU32(out, 14 + 40);
    putInfoHeader(out, image.width, image.height, 24, pixelBytes, 2835);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb& p = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            out.insert(out.end(), {p.b, p.g, p.r});
        }
        out.resize(out.size() + static_cast<std::size_t>(rowBytes - image.width * 3), 0);
    }
    return out;
}

// One icon image: info header with doubled height, BGRA pixels bottom-up, then the 1-bit AND
// mask (set where the picture is fully transparent), rows padded to 32 bits.
std::vector<std::uint8_t> encodeIconImage(const RgbaImage& image) {
    const int size = image.size;
    const int maskRowBytes = (size + 31) / 32 * 4;
    const std::uint32_t colourBytes = static_cast<std::uint32_t>(size * size * 4);
    const std::uint32_t maskBytes = static_cast<std::uint32_t>(maskRowBytes * size);
    std::vector<std::uint8_t> out;
    putInfoHeader(out, size, size * 2, 32, colourBytes + maskBytes, 0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const RgbaPixel& p = image.pixels[static_cast<std::size_t>(y * size + x)];
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskRowBytes), 0);
        for (int x = 0; x < size; ++x) {
            if (image.pixels[static_cast<std::size_t>(y * size + x)].a == 0) {
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<std::uint8_t> encodeIco(const std::vector<RgbaImage>& images) {
    std::vector<std::vector<std::uint8_t>> encoded;
    for (const auto& image : images) encoded.push_back(encodeIconImage(image));
    std::vector<std::uint8_t> out;
    putU16(out, 0);
    putU16(out, 1);  // icon
    putU16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto size = static_cast<std::uint8_t>(images[i].size);  // 256 would be written as 0
        out.insert(out.end(), {size, size, 0, 0});
        putU16(out, 1);   // planes
        putU16(out, 32);  // bits per pixel
        putU32(out, static_cast<std::uint32_t>(encoded[i].size()));
        putU32(out, offset);
        offset += static_cast<std::uint32_t>(encoded[i].size());
    }
    for (const auto& image : encoded) out.insert(out.end(), image.begin(), image.end());
    return out;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void putPngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    putU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putU32BigEndian(out, crc32(out.data() + start, out.size() - start));
}

// RGBA PNG; the image data is a zlib stream of stored (uncompressed) blocks, which every PNG
// reader accepts and which needs no compression library.
std::vector<std::uint8_t> encodePng(const RgbaImage& image) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < image.size; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.size; ++x) {
            const RgbaPixel& p = image.pixels[static_cast<std::size_t>(y * image.size + x)];
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }
    std::vector<std::uint8_t> zlib = {0x78, 0x01};
    for (std::size_t offset = 0; offset < raw.size();) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - offset);
        zlib.push_back(offset + length == raw.size() ? 1 : 0);
        putU16(zlib, static_cast<unsigned>(length));
        putU16(zlib, static_cast<unsigned>(~length & 0xFFFF));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                    raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    }
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    putU32BigEndian(zlib, b << 16 | a);

    std::vector<std::uint8_t> header;
    putU32BigEndian(header, static_cast<std::uint32_t>(image.size));
    putU32BigEndian(header, static_cast<std::uint32_t>(image.size));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits per channel, RGBA
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putPngChunk(out, "IHDR", header);
    putPngChunk(out, "IDAT", zlib);
    putPngChunk(out, "IEND", {});
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    bool ok = writeFile(folder / "logo.bmp", encodeBmp(drawLogo()));

    // Images 1-8 of icon group 123: three renderings, each at 32, 16 and 48 pixels (the last
    // one without 48).
    std::vector<RgbaImage> images;
    for (const EmblemColours& colours : emblemRenderings) {
        for (int size : {32, 16, 48}) {
            if (images.size() < 8) images.push_back(renderIcon(size, colours));
        }
    }
    ok = writeFile(folder / "icon.ico", encodeIco(images)) && ok;

    for (int size : {16, 32, 48, 128}) {
        ok = writeFile(folder / "icons" / ("miralo60-updater-" + std::to_string(size) + ".png"),
                       encodePng(renderIcon(size, emblemRenderings[0]))) &&
             ok;
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write the picture files\n");
        return 1;
    }
    return 0;
}
