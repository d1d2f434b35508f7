#include "Platform/Graphics/Bitmap.h"

#include <algorithm>

TBitmap::TBitmap(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32), canvas_(&image_)
{
}

const QImage& TBitmap::Image()
{
    return image_;  // the raster engine draws straight into the image, so it is current
}
