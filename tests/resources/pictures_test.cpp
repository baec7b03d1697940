/*
 * Checks the embedded logo bitmap and icon group byte by byte, reading fields through the
 * binary_reader helpers on the raw ResourceBytes. For the bitmap it checks the file and info
 * headers, the pure-green key background and the zeroed row padding. For the icon it checks the
 * directory, each image's header, its mask against alpha, and how the repeated renderings of one
 * size relate. logoPixel maps top-down coordinates onto the stored bottom-up rows, and iconImages
 * turns the directory into triples of size, byte count and data pointer, which the last two tests
 * walk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "resources/resource_data.h"
#include "tests/resources/binary_reader.h"

namespace {

// ---- logo bitmap 121

constexpr int logoWidth = 365, logoHeight = 122, logoRowBytes = 1096;

// Channels are held as int in red, green, blue order, so the key comparisons read naturally.
struct Pixel {
    int r, g, b;
};

// Rows are stored bottom-up, so the top row y=0 is stored row 121. Each row is 365*3 = 1095 pixel
// bytes padded to 1096, and each pixel is stored blue, green, red. For example, (0,0) starts at 54
// + 121*1096 = 132670.
Pixel logoPixel(const ResourceBytes& bmp, int x, int yFromTop) {
    const std::uint32_t offset = readU32(bmp.data, 10);
    const std::size_t at = offset + static_cast<std::size_t>(logoHeight - 1 - yFromTop) * logoRowBytes + x * 3;
    return {bmp.data[at + 2], bmp.data[at + 1], bmp.data[at]};
}

// The key colour is pure green, with red 0, green 255 and blue 0.
bool isKey(const Pixel& p) { return p.r == 0 && p.g == 255 && p.b == 0; }

// The fields are read at their header offsets: 2 holds the file size, 10 the pixel offset, 14 the
// info header size, 18 and 22 the width and height, 26 the planes, 28 the bit depth, 30 the
// compression, 34 the image size, 38 and 42 the resolution, and 46 the colour count.
TEST(LogoBitmap, HeadersDescribeAnUncompressedBottomUp24BitPicture) {
    const ResourceBytes bmp = logoBitmapResource();
    // 133712 is 1096 bytes per row times 122 rows; with both headers the total is 133766, which
    // later tests assert directly.
    ASSERT_EQ(bmp.length, 14u + 40u + 133712u);
    EXPECT_EQ(bmp.data[0], 'B');
    EXPECT_EQ(bmp.data[1], 'M');
    EXPECT_EQ(readU32(bmp.data, 2), bmp.length);
    EXPECT_EQ(readU32(bmp.data, 10), 54u);  // pixels follow the headers: no colour table
    EXPECT_EQ(readU32(bmp.data, 14), 40u);
    EXPECT_EQ(readI32(bmp.data, 18), logoWidth);
    EXPECT_EQ(readI32(bmp.data, 22), logoHeight);  // positive: bottom-up
    EXPECT_EQ(readU16(bmp.data, 26), 1);
    EXPECT_EQ(readU16(bmp.data, 28), 24);
    EXPECT_EQ(readU32(bmp.data, 30), 0u);
    EXPECT_EQ(readU32(bmp.data, 34), 133712u);
    EXPECT_EQ(readU32(bmp.data, 38), 2835u);
    EXPECT_EQ(readU32(bmp.data, 42), 2835u);
    EXPECT_EQ(readU32(bmp.data, 46), 0u);
    // The bitmap resource is the file without its 14-byte file header.
    EXPECT_EQ(bmp.length - 14, 133752u);
}

// Every non-key pixel must stay away from the key: green above 200 with both red and blue below 80
// fails. The key share must lie between 25% and 31% of the 44530 pixels, roughly 11133 to 13804 of
// them.
TEST(LogoBitmap, KeyGreenIsTheBackgroundAndNothingElseComesNearIt) {
    const ResourceBytes bmp = logoBitmapResource();
    ASSERT_EQ(bmp.length, 133766u);
    // The four corners are given in top-down coordinates.
    for (auto [x, y] : {std::pair{0, 0}, {logoWidth - 1, 0}, {0, logoHeight - 1}, {logoWidth - 1, logoHeight - 1}}) {
        EXPECT_TRUE(isKey(logoPixel(bmp, x, y))) << x << "," << y;
    }
    int keyPixels = 0;
    for (int y = 0; y < logoHeight; ++y) {
        for (int x = 0; x < logoWidth; ++x) {
            const Pixel p = logoPixel(bmp, x, y);
            if (isKey(p)) {
                ++keyPixels;
            } else {
                // No blend towards the key: such a pixel would show as a green fringe.
                EXPECT_TRUE(p.g <= 200 || p.r >= 80 || p.b >= 80) << x << "," << y;
            }
        }
    }
    const double share = static_cast<double>(keyPixels) / (logoWidth * logoHeight);
    EXPECT_GE(share, 0.25);
    EXPECT_LE(share, 0.31);
}

// Byte 1095 of each row is the one padding byte after the 1095 pixel bytes.
TEST(LogoBitmap, RowPaddingIsZero) {
    const ResourceBytes bmp = logoBitmapResource();
    ASSERT_EQ(bmp.length, 133766u);
    for (int row = 0; row < logoHeight; ++row) EXPECT_EQ(bmp.data[54 + row * logoRowBytes + 1095], 0) << row;
}

// ---- icon group 123

struct IconImage {
    // The width byte from the directory entry.
    int size;
    std::uint32_t bytes;
    // Points into the resource itself, at the entry's offset.
    const std::uint8_t* data;
};

// The image count is at byte 4. Each 16-byte entry follows the 6-byte header and holds the width
// at +0, the byte count at +8 and the offset at +12. If any image runs past the resource, an empty
// vector is returned, so callers asserting eight images fail instead of reading out of bounds.
std::vector<IconImage> iconImages(const ResourceBytes& ico) {
    std::vector<IconImage> images;
    const int count = readU16(ico.data, 4);
    for (int i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        const std::uint32_t bytes = readU32(ico.data, entry + 8);
        const std::uint32_t offset = readU32(ico.data, entry + 12);
        if (offset + bytes > ico.length) return {};
        images.push_back({ico.data[entry], bytes, ico.data + offset});
    }
    return images;
}

// The images must lie back to back, starting right after the 134-byte directory, and must end
// exactly at the resource's end. Each byte count is 40 plus the colour and mask bytes: 40+1024+64
// = 1128 for 16, 40+4096+128 = 4264 for 32, and 40+9216+384 = 9640 for 48.
TEST(Icon, DirectoryListsEightImagesOfThreeSizes) {
    const ResourceBytes ico = iconResource();
    ASSERT_GE(ico.length, 6u + 8u * 16u);
    EXPECT_EQ(readU16(ico.data, 0), 0);
    EXPECT_EQ(readU16(ico.data, 2), 1);
    ASSERT_EQ(readU16(ico.data, 4), 8);
    const int sizes[] = {32, 16, 48, 32, 16, 48, 32, 16};
    const std::uint32_t bytes[] = {4264, 1128, 9640, 4264, 1128, 9640, 4264, 1128};
    std::uint32_t expectedOffset = 6 + 8 * 16;
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t* entry = ico.data + 6 + 16 * i;
        EXPECT_EQ(entry[0], sizes[i]) << i;
        EXPECT_EQ(entry[1], sizes[i]) << i;
        EXPECT_EQ(entry[2], 0) << i;
        EXPECT_EQ(readU16(entry, 4), 1) << i;
        EXPECT_EQ(readU16(entry, 6), 32) << i;
        EXPECT_EQ(readU32(entry, 8), bytes[i]) << i;
        EXPECT_EQ(readU32(entry, 12), expectedOffset) << i;
        expectedOffset += bytes[i];
    }
    EXPECT_EQ(ico.length, expectedOffset);
}

// The header height is doubled because the colour rows are followed by the mask rows. Mask rows
// are padded to four bytes, so a size of 48 gives 8 bytes per row. Mask bits run from the most
// significant bit, and a bit must be set exactly where alpha is 0.
TEST(Icon, EachImageIsA32BitBitmapWithDoubledHeightAndAMatchingMask) {
    const auto images = iconImages(iconResource());
    ASSERT_EQ(images.size(), 8u);
    for (const IconImage& image : images) {
        const int size = image.size;
        const std::size_t colourBytes = static_cast<std::size_t>(size * size * 4);
        const int maskRowBytes = (size + 31) / 32 * 4;
        ASSERT_EQ(image.bytes, 40 + colourBytes + static_cast<std::size_t>(maskRowBytes * size));
        EXPECT_EQ(readU32(image.data, 0), 40u);
        EXPECT_EQ(readI32(image.data, 4), size);
        EXPECT_EQ(readI32(image.data, 8), 2 * size);
        EXPECT_EQ(readU16(image.data, 12), 1);
        EXPECT_EQ(readU16(image.data, 14), 32);
        EXPECT_EQ(readU32(image.data, 16), 0u);
        int transparent = 0, opaque = 0;
        for (int row = 0; row < size; ++row) {
            for (int x = 0; x < size; ++x) {
                // Colour rows and mask rows share the same row order, so the same row index is
                // used for both without flipping.
                const std::uint8_t alpha = image.data[40 + (row * size + x) * 4 + 3];
                const bool maskBit = (image.data[40 + colourBytes + row * maskRowBytes + x / 8] >> (7 - x % 8)) & 1;
                EXPECT_EQ(maskBit, alpha == 0) << size << " " << x << "," << row;
                transparent += alpha == 0;
                opaque += alpha == 255;
            }
        }
        // A picture with a transparent surround, not an empty or a square image.
        EXPECT_GT(transparent, size * size / 10) << size;
        EXPECT_GT(opaque, size * size / 3) << size;
    }
}

// Image i is compared with i+3 and i+6 where those exist: 0 with 3 and 6, 1 with 4 and 7, and 2
// with 5 only.
TEST(Icon, TheThreeRenderingsShareTheAlphaButNotTheColours) {
    const auto images = iconImages(iconResource());
    ASSERT_EQ(images.size(), 8u);
    // Images 1-3, 4-6 and 7-8: same size at index i, i + 3, i + 6.
    for (int first = 0; first < 3; ++first) {
        for (int other = first + 3; other < 8; other += 3) {
            const IconImage& a = images[first];
            const IconImage& b = images[other];
            ASSERT_EQ(a.size, b.size);
            int colourDifferences = 0;
            for (int i = 0; i < a.size * a.size; ++i) {
                const std::uint8_t* pa = a.data + 40 + i * 4;
                const std::uint8_t* pb = b.data + 40 + i * 4;
                EXPECT_EQ(pa[3], pb[3]) << first << " vs " << other << " pixel " << i;
                // Colour differences are counted only at pixels that are not fully transparent,
                // but every pixel's channels must stay within 40 of each other.
                if (pa[3] != 0 && (pa[0] != pb[0] || pa[1] != pb[1] || pa[2] != pb[2])) ++colourDifferences;
                // "Slightly" different: no channel moves far.
                for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(pa[c] - pb[c]), 40);
            }
            EXPECT_GT(colourDifferences, 0) << first << " vs " << other;
        }
    }
}

}  // namespace
