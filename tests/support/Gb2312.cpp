/*
 * Tries the whole conversion from UTF-8 with iconv and keeps only whether it succeeded; the
 * converted bytes are dropped.
 */
#include "Gb2312.h"

#include <iconv.h>

#include <memory>

bool EncodableInGb2312(const QString& text)
{
    const std::unique_ptr<void, int (*)(iconv_t)> converter(iconv_open("GB2312", "UTF-8"), &iconv_close);
    if (converter.get() == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray in = text.toUtf8();
    // Ample room: a full output buffer would also return -1 and look like an unencodable text.
    QByteArray out(in.size() * 2 + 1, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = static_cast<size_t>(in.size());
    size_t outLeft = static_cast<size_t>(out.size());
    return iconv(converter.get(), &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
}
