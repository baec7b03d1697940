/*
 * Turns the drawn pictures into file bytes: a 24-bit BMP from an RGB image, an ICO holding one
 * 32-bit image per entry, and an RGBA PNG, each built in a byte vector by small little- and
 * big-endian integer writers and then saved by writeFile. The BMP and icon encoders share the
 * 40-byte info header writer. encodeIco encodes every image first so that its directory can give
 * each image's length and offset. The PNG path builds scanlines, wraps them in stored deflate
 * blocks inside a zlib stream with its Adler-32 sum, and frames each chunk with a CRC-32.
 */
#include "tools/generators/picture_files.h"

#include <cstdio>

namespace {

// Little-endian, as the bitmap and icon formats have it.
void putU16(std::vector<std::uint8_t>& out, unsigned value) {
    // Low byte first, then the next; the casts cut off higher bits, so a value above 0xFFFF loses
    // its top half.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Two 16-bit halves, low half first, give the four bytes in little-endian order.
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}
void putU32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Shifts of 24, 16, 8 and 0 put the most significant byte first, as PNG lengths, sizes and
    // checksums need.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bitsPerPixel, std::uint32_t imageBytes,
                   std::uint32_t pixelsPerMetre) {
    // Header size, which also marks this as the 40-byte form of the info header.
    putU32(out, 40);
    putU32(out, static_cast<std::uint32_t>(width));
    // A positive height tells readers the rows are stored bottom-up; the icon encoder passes twice
    // the size here.
    putU32(out, static_cast<std::uint32_t>(height));
    putU16(out, 1);  // planes
    putU16(out, static_cast<unsigned>(bitsPerPixel));
    putU32(out, 0);  // uncompressed
    // Byte count of the pixel data that follows, row padding and any mask included.
    putU32(out, imageBytes);
    putU32(out, pixelsPerMetre);
    putU32(out, pixelsPerMetre);
    putU32(out, 0);  // no colour table
    putU32(out, 0);
}

}  // namespace

// 24-bit bottom-up bitmap file with a 40-byte info header.
std::vector<std::uint8_t> encodeBmp(const RgbImage& image) {
    // Each row is padded to a multiple of four bytes: a width of 5 needs 15 bytes, rounded up to
    // 16.
    const int rowBytes = (image.width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * image.height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // Whole file size: the 14-byte file header, the 40-byte info header and the pixels, with no
    // palette between.
    putU32(out, 14 + 40 + pixelBytes);
    // The two reserved 16-bit fields, written together as one zero word.
    putU32(out, 0);
    // Offset of the pixel data from the start of the file.
    putU32(out, 14 + 40);
    putInfoHeader(out, image.width, image.height, 24, pixelBytes, 2835);
    // Last image row first, matching the bottom-up order that the positive height declares.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb& p = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            out.insert(out.end(), {p.b, p.g, p.r});
        }
        // Zero bytes up to the padded row length, e.g. 1 byte for the width of 5 above.
        out.resize(out.size() + static_cast<std::size_t>(rowBytes - image.width * 3), 0);
    }
    return out;
}

namespace {

// One icon image: info header with doubled height, BGRA pixels bottom-up, then the 1-bit AND
// mask (set where the picture is fully transparent), rows padded to 32 bits.
std::vector<std::uint8_t> encodeIconImage(const RgbaImage& image) {
    const int size = image.size;
    // One mask bit per pixel, with rows padded to 32 bits: a size of 48 needs 48 bits, rounded up
    // to 64, which is 8 bytes.
    const int maskRowBytes = (size + 31) / 32 * 4;
    const std::uint32_t colourBytes = static_cast<std::uint32_t>(size * size * 4);
    const std::uint32_t maskBytes = static_cast<std::uint32_t>(maskRowBytes * size);
    std::vector<std::uint8_t> out;
    // The height is doubled because the icon format counts the colour image and the mask together;
    // no resolution is given.
    putInfoHeader(out, size, size * 2, 32, colourBytes + maskBytes, 0);
    // Colour rows go bottom-up at four bytes per pixel, so they never need padding.
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const RgbaPixel& p = image.pixels[static_cast<std::size_t>(y * size + x)];
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    }
    // Mask rows follow in the same bottom-up order as the colour rows.
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskRowBytes), 0);
        for (int x = 0; x < size; ++x) {
            if (image.pixels[static_cast<std::size_t>(y * size + x)].a == 0) {
                // The leftmost pixel goes in the top bit of each byte: x = 10 sets bit 0x20 of
                // byte 1.
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

// Writes the 6-byte header, one 16-byte directory entry per image, and then the encoded images in
// the same order.
std::vector<std::uint8_t> encodeIco(const std::vector<RgbaImage>& images) {
    std::vector<std::vector<std::uint8_t>> encoded;
    for (const auto& image : images) encoded.push_back(encodeIconImage(image));
    std::vector<std::uint8_t> out;
    putU16(out, 0);
    putU16(out, 1);  // icon
    putU16(out, static_cast<unsigned>(images.size()));
    // The first image starts after the header and all the entries: with three images, at 6 + 48 =
    // 54.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto size = static_cast<std::uint8_t>(images[i].size);  // 256 would be written as 0
        // Width and height, then zero for the palette count and for the reserved byte.
        out.insert(out.end(), {size, size, 0, 0});
        putU16(out, 1);   // planes
        putU16(out, 32);  // bits per pixel
        putU32(out, static_cast<std::uint32_t>(encoded[i].size()));
        putU32(out, offset);
        // Each next image starts where this one ends, matching the concatenation below.
        offset += static_cast<std::uint32_t>(encoded[i].size());
    }
    for (const auto& image : encoded) out.insert(out.end(), image.begin(), image.end());
    return out;
}

namespace {

// Bitwise CRC-32 with the reflected polynomial, as PNG chunks need; 0 - (crc & 1) is all ones only
// when the low bit is set, so only then is the polynomial applied.
std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// The length counts only the data, while the CRC covers the type and the data, so start is taken
// after the length.
void putPngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    putU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putU32BigEndian(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

// RGBA PNG; the image data is a zlib stream of stored (uncompressed) blocks, which every PNG
// reader accepts and which needs no compression library.
std::vector<std::uint8_t> encodePng(const RgbaImage& image) {
    // Scanlines run top-down, each led by a filter-type byte of zero and followed by four bytes
    // per pixel in R, G, B, A order.
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < image.size; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.size; ++x) {
            const RgbaPixel& p = image.pixels[static_cast<std::size_t>(y * image.size + x)];
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }
    // The two-byte zlib header comes before the deflate blocks.
    std::vector<std::uint8_t> zlib = {0x78, 0x01};
    for (std::size_t offset = 0; offset < raw.size();) {
        // A stored deflate block holds at most 65535 bytes: a 256 by 256 image gives 256 * 1025 =
        // 262400 bytes, which makes four full blocks and a last one of 260.
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - offset);
        // Block header byte: 1 marks the final stored block, 0 a stored block with more to follow.
        zlib.push_back(offset + length == raw.size() ? 1 : 0);
        putU16(zlib, static_cast<unsigned>(length));
        // The block length is followed by its one's complement, both little-endian, unlike the
        // rest of PNG.
        putU16(zlib, static_cast<unsigned>(~length & 0xFFFF));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                    raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    }
    std::uint32_t a = 1, b = 0;
    // Adler-32 over the uncompressed bytes, with both sums kept modulo 65521; it ends the zlib
    // stream big-endian with b in the high half.
    for (std::uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    putU32BigEndian(zlib, b << 16 | a);

    std::vector<std::uint8_t> header;
    putU32BigEndian(header, static_cast<std::uint32_t>(image.size));
    putU32BigEndian(header, static_cast<std::uint32_t>(image.size));
    // Bit depth 8 and colour type 6 (RGBA), then zero for the compression, filter and interlace
    // methods.
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits per channel, RGBA
    // The PNG signature, then the chunks in the order the format needs: IHDR first, IEND last.
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putPngChunk(out, "IHDR", header);
    putPngChunk(out, "IDAT", zlib);
    putPngChunk(out, "IEND", {});
    return out;
}

// Creates missing parent folders first; returns false when the file cannot be opened, when fewer
// bytes are written than given, or when closing fails.
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a close failure also counts as failure.
    return std::fclose(file) == 0 && written;
}
