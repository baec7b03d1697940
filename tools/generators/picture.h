// The pictures the generator draws, as plain pixel rows.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
};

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
