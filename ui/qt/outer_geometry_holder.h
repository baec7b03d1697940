// Holds a top-level window at an outer rectangle, title bar and frame included. The window
// manager tells the frame it gives a window only after it has framed it, and only then can
// the client size be fitted: the fit is made again whenever the frame turns out different
// from the one it was made for. The size is fixed, so the window cannot be resized or
// maximised.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

// The frame the window manager has put around a top-level window (null until it is framed).
QMargins frameMarginsOf(const QWidget& window);

class OuterGeometryHolder final : public QObject {
public:
    OuterGeometryHolder(QWidget& window, const QRect& outer);
    // Fits the client size and position for the given frame.
    void fit(const QMargins& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    QRect outer_;
    QMargins fittedFor_;
};
