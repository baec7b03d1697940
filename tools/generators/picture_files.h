// File encoders for the pictures: 24-bit BMP, icon group (ICO) and RGBA PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/generators/picture.h"

std::vector<std::uint8_t> encodeBmp(const RgbImage& image);
std::vector<std::uint8_t> encodeIco(const std::vector<RgbaImage>& images);
std::vector<std::uint8_t> encodePng(const RgbaImage& image);
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
