// Stands in for the class library's icon: reads a Windows icon file (.ico) of palette pictures, as
// the program's own 32 x 32, 16-colour icon is, without going through Qt's image-format plugins,
// whose loading would cost the start-up more than the whole picture.
#pragma once

#include <QByteArray>
#include <QImage>

// The largest picture of the icon with 1, 4 or 8 bits a pixel, uncompressed, with its
// transparency mask; a null image for data that is no such icon (PNG-compressed or true-colour
// entries included), so that the caller can fall back to Qt's reader.
QImage DecodeIcon(const QByteArray& data);
