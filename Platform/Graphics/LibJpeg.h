// The functions of libjpeg that the picture decoder loads on use (JPEGImage.cpp), by name. The
// package's dependency on the library is generated from this list too (tools/LoadedLibraries.cpp),
// so that the two cannot drift apart.
#pragma once

#include <cstdio>  // jpeglib.h uses FILE without including it

#include <jpeglib.h>

#define JPEG_LOADED_FUNCTIONS(F)                                                                                   \
    F(jpeg_std_error)                                                                                             \
    F(jpeg_CreateDecompress)                                                                                      \
    F(jpeg_destroy_decompress)                                                                                    \
    F(jpeg_mem_src)                                                                                               \
    F(jpeg_read_header)                                                                                           \
    F(jpeg_calc_output_dimensions)                                                                                \
    F(jpeg_start_decompress)                                                                                      \
    F(jpeg_read_scanlines)                                                                                        \
    F(jpeg_finish_decompress)
