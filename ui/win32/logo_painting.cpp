/*
 * Paints the logo bitmap resource on the main dialog. The shared logo geometry places it from the
 * screen rectangles of the dialog and its version group box, together with the system frame and
 * caption sizes, and the key colour is left transparent.
 */
#include <windows.h>

#include "ui/dialog/control_ids.h"
#include "ui/dialog/logo_geometry.h"
#include "ui/win32/win32_window.h"

namespace {
constexpr int logoBitmapId = 121;
}

void paintLogo(HDC paintContext) {
    // Loaded and freed on every paint: nothing is kept between paints.
    HBITMAP bitmap = LoadBitmapW(programInstance, MAKEINTRESOURCEW(logoBitmapId));
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    HDC memory = CreateCompatibleDC(paintContext);
    SelectObject(memory, bitmap);

    RECT dialog{};
    RECT groupBox{};
    GetWindowRect(mainDialogWindow, &dialog);
    GetWindowRect(GetDlgItem(mainDialogWindow, control::versionGroupBox), &groupBox);
    const int frameWidth = GetSystemMetrics(SM_CXDLGFRAME);
    const int captionHeight = GetSystemMetrics(SM_CYCAPTION);
    const LogoPlacement place = computeLogoPlacement(
        info.bmWidth, info.bmHeight, ScreenRect{dialog.left, dialog.top, dialog.right, dialog.bottom},
        ScreenRect{groupBox.left, groupBox.top, groupBox.right, groupBox.bottom}, frameWidth, captionHeight);

    // TransparentBlt stretches the whole bitmap to the placement's size and skips key-coloured
    // pixels.
    TransparentBlt(paintContext, place.x, place.y, place.width, place.height, memory, 0, 0, info.bmWidth, info.bmHeight,
                   RGB(logoKeyRed, logoKeyGreen, logoKeyBlue));

    // The memory context goes before the bitmap that is still selected into it.
    DeleteDC(memory);
    DeleteObject(bitmap);
}
