// Stands in for the class library's off-screen bitmap with its canvas. It is drawn in the screen's
// own pixels: at a display scale of 200 % a bitmap of 100 x 20 holds 200 x 40, while its canvas
// still counts in the 100 x 20 of the control, so that what is drawn on it stays sharp.
#pragma once

#include <QImage>
#include <QPainter>

class TBitmap {
public:
    TBitmap(int width, int height, qreal devicePixelRatio = 1.0);

    // In the control's pixels.
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The painter drawing on the bitmap, open for the bitmap's life.
    QPainter& Canvas() { return canvas_; }

    // The picture as drawn so far, in the screen's pixels (its devicePixelRatio says how many).
    const QImage& Image();

private:
    int width_;
    int height_;
    QImage image_;
    QPainter canvas_;
};
