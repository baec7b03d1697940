// Draws the program's pictures: the logo bitmap 121 (emblem and the word ZELMARIN on a pure
// green key colour), the icon group 123 (three renderings of the emblem at 32, 16 and 48
// pixels) and PNG copies of the icon for the Linux icon theme. Deterministic: the same files
// on every run.
//
//   make_pictures <resources folder>
//
// writes logo.bmp, icon.ico and icons/miralo60-updater-<n>.png (n = 16, 32, 48, 128), the
// hicolor theme icons the Linux install puts under <n>x<n>/apps/miralo60-updater.png.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/generators/picture_drawing.h"
#include "tools/generators/picture_files.h"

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
