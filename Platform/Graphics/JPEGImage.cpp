#include "Platform/Graphics/JPEGImage.h"

#include "Platform/Graphics/LibJpeg.h"
#include "Platform/System/LoadedLibrary.h"

#include <csetjmp>
#include <memory>
#include <string>
#include <vector>

namespace {

// libjpeg, loaded when the first picture is decoded rather than with the program: only the About
// dialog shows one, and a start that never opens it need not map the library and resolve its
// symbols. The library of the API version the header describes.
class TLibJpeg {
public:
    static constexpr const char* Name = "libjpeg.so." QT_STRINGIFY(JPEG_LIB_VERSION);

    // The library, loaded once for the process; throws EJPEG when it cannot be.
    static const TLibJpeg& Get()
    {
        static const TLibJpeg library;
        if (!library.library_.Error().empty())
            throw EJPEG("Cannot load " + std::string(Name) + ": " + library.library_.Error());
        return library;
    }

#define JPEG_DECLARE_FUNCTION(name) decltype(&::name) name = nullptr;
    JPEG_LOADED_FUNCTIONS(JPEG_DECLARE_FUNCTION)
#undef JPEG_DECLARE_FUNCTION

private:
    TLibJpeg()
    {
#define JPEG_RESOLVE_FUNCTION(name) library_.Resolve(name, #name);
        JPEG_LOADED_FUNCTIONS(JPEG_RESOLVE_FUNCTION)
#undef JPEG_RESOLVE_FUNCTION
    }

    TLoadedLibrary library_{Name};
};

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's documented way out of an error: remember the text and jump back to the caller, which
// cleans up and throws from C++ (an exception must not cross the library's C frames).
[[noreturn]] void OnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr info, int level)
{
    if (level < 0)  // a warning: the data is damaged
        OnError(info);
}

// Everything the decoder touches lives here, outside the frame that calls setjmp, so that nothing
// with a destructor is skipped by the jump and nothing read after it is indeterminate.
struct Decoding {
    jpeg_decompress_struct info;
    ErrorManager errors;
    std::vector<JSAMPLE> pixels;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    bool tooLarge = false;
};

bool Decode(const TLibJpeg& library, Decoding& d, const unsigned char* data, unsigned long size)
{
    d.info.err = library.jpeg_std_error(&d.errors.pub);
    d.errors.pub.error_exit = OnError;
    d.errors.pub.emit_message = OnMessage;
    d.errors.message[0] = '\0';
    if (setjmp(d.errors.jump) != 0) {
        library.jpeg_destroy_decompress(&d.info);
        return false;
    }
    // What jpeg_create_decompress expands to.
    library.jpeg_CreateDecompress(&d.info, JPEG_LIB_VERSION, sizeof d.info);
    library.jpeg_mem_src(&d.info, data, size);
    library.jpeg_read_header(&d.info, TRUE);
    d.info.out_color_space = JCS_RGB;
    library.jpeg_calc_output_dimensions(&d.info);
    if (static_cast<long long>(d.info.output_width) * d.info.output_height > TJPEGImage::MaxPixels) {
        d.tooLarge = true;
        library.jpeg_destroy_decompress(&d.info);
        return false;
    }
    library.jpeg_start_decompress(&d.info);
    d.width = d.info.output_width;
    d.height = d.info.output_height;
    d.pixels.resize(static_cast<std::size_t>(d.width) * d.height * 3);
    while (d.info.output_scanline < d.height) {
        JSAMPROW row = &d.pixels[static_cast<std::size_t>(d.info.output_scanline) * d.width * 3];
        library.jpeg_read_scanlines(&d.info, &row, 1);
    }
    library.jpeg_finish_decompress(&d.info);
    library.jpeg_destroy_decompress(&d.info);
    return true;
}

}  // namespace

void TJPEGImage::LoadFromBytes(const QByteArray& data)
{
    if (data.isEmpty())
        throw EJPEG("Invalid JPEG data: empty");
    const TLibJpeg& library = TLibJpeg::Get();
    auto decoding = std::make_unique<Decoding>();
    if (!Decode(library, *decoding, reinterpret_cast<const unsigned char*>(data.constData()),
                static_cast<unsigned long>(data.size()))) {
        if (decoding->tooLarge)
            throw EJPEG("Invalid JPEG data: the picture is too large");
        throw EJPEG(std::string("Invalid JPEG data: ") + decoding->errors.message);
    }
    const auto width = static_cast<int>(decoding->width);
    const auto height = static_cast<int>(decoding->height);
    image_ = QImage(decoding->pixels.data(), width, height, width * 3, QImage::Format_RGB888).copy();
}
