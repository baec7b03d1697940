/*
 * Decodes the logo bitmap from the resource bytes and gets its size and position from
 * computeLogoPlacement, given the dialog's frame and the group box in screen coordinates. It then
 * scales the bitmap, clears the key colour and draws the result. A missing resource, a bitmap that
 * cannot be decoded, or a size that is not positive draws nothing.
 */
#include "ui/qt/logo_painter.h"

#include <QPainter>
#include <QWidget>

#include "resources/resource_data.h"
#include "ui/dialog/logo_geometry.h"

QImage keyedLogoImage(const QImage& bitmap, int width, int height) {
    if (bitmap.isNull() || width <= 0 || height <= 0) return {};
    // Fast transformation, so no smoothing mixes green into the pixels beside it; ARGB32, so each
    // scanline is an array of QRgb and 0 is fully transparent.
    QImage image = bitmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(logoKeyRed, logoKeyGreen, logoKeyBlue);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked out, so a key pixel matches whatever alpha the conversion gave it.
            if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) line[x] = 0;
        }
    }
    return image;
}

static ScreenRect screenRectOf(const QRect& rect) {
    // Right and bottom are left and top plus the size, one past QRect's own inclusive right() and
    // bottom().
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void paintLogo(QPainter& painter, const QWidget& dialog, const QWidget& groupBox) {
    const ResourceBytes resource = logoBitmapResource();
    if (resource.data == nullptr || resource.length == 0) return;
    const QImage bitmap =
        QImage::fromData(reinterpret_cast<const uchar*>(resource.data), static_cast<int>(resource.length), "BMP");
    if (bitmap.isNull()) return;

    const QRect frame = dialog.frameGeometry();
    const QRect client = dialog.geometry();
    const int frameWidth = client.left() - frame.left();
    // The caption height is the gap at the top less the frame width, clamped to 0.
    const int captionHeight = qMax(0, client.top() - frame.top() - frameWidth);
    // The group box's origin is mapped to global coordinates, so both rectangles passed to
    // computeLogoPlacement are in screen coordinates.
    const QRect box(groupBox.mapToGlobal(QPoint(0, 0)), groupBox.size());
    const LogoPlacement place = computeLogoPlacement(bitmap.width(), bitmap.height(), screenRectOf(frame),
                                                     screenRectOf(box), frameWidth, captionHeight);
    const QImage logo = keyedLogoImage(bitmap, place.width, place.height);
    if (!logo.isNull()) painter.drawImage(QPoint(place.x, place.y), logo);
}
