// Stands in for the class library's JPEG picture: decodes JPEG data with libjpeg, loaded when the
// first picture is decoded.
#pragma once

#include "Platform/System/Exception.h"

#include <QByteArray>
#include <QImage>

// Raised for data that is not a whole, sound JPEG image.
class EJPEG : public Exception {
public:
    using Exception::Exception;
};

class TJPEGImage {
public:
    // Decodes the data, or throws EJPEG and keeps the picture it had. A warning of libjpeg's
    // (a truncated or slightly corrupt file) counts as an error: half a picture is not shown.
    void LoadFromBytes(const QByteArray& data);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }

    // Larger pictures are refused before any memory is taken for them.
    static constexpr long long MaxPixels = 64LL * 1024 * 1024;

private:
    QImage image_;
};
