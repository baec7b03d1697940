/*
 * Keeps a window's outer size at the given rectangle by subtracting the frame margins from it,
 * refitting from an event filter each time a move, resize or show reveals a frame other than the
 * one last fitted.
 */
#include "ui/qt/outer_geometry_holder.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

QMargins frameMarginsOf(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

OuterGeometryHolder::OuterGeometryHolder(QWidget& window, const QRect& outer)
    : QObject(&window), window_(window), outer_(outer) {
    window.installEventFilter(this);
}

void OuterGeometryHolder::fit(const QMargins& frame) {
    fittedFor_ = frame;
    // With an outer 400×300 and a frame of 4, 30, 4, 4, the client is fixed at 392×266; the max
    // with 1 keeps the size positive when the frame is larger than the rectangle.
    window_.setFixedSize(std::max(1, outer_.width() - frame.left() - frame.right()),
                         std::max(1, outer_.height() - frame.top() - frame.bottom()));
    window_.move(outer_.topLeft());
}

bool OuterGeometryHolder::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show) return false;
    const QMargins frame = frameMarginsOf(window_);
    // A null frame means the window is not framed yet; comparing with the frame last fitted stops
    // the move and resize that fit itself causes from refitting again.
    if (!frame.isNull() && frame != fittedFor_) fit(frame);
    return false;
}
