// Feeds arbitrary bytes to the JPEG decoder: it must either give a picture or raise EJPEG.
#include "Platform/Graphics/JPEGImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const EJPEG&) {
        return 0;
    }
    if (jpeg.Image().isNull() || jpeg.Width() <= 0 || jpeg.Height() <= 0)
        __builtin_trap();
    return 0;
}
