// Stands in for the class library's off-screen bitmap with its canvas.
#pragma once

#include <QImage>
#include <QPainter>

class TBitmap {
public:
    TBitmap(int width, int height);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    // The painter drawing on the bitmap, open for the bitmap's life.
    QPainter& Canvas() { return canvas_; }

    // The picture as drawn so far.
    const QImage& Image();

private:
    QImage image_;
    QPainter canvas_;
};
