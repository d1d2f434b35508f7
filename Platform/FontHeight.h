// The class library's font height: a negative height is the character height in pixels, which is
// Qt's pixel size. (A positive one, the cell height, is taken as the same size.)
#pragma once

#include <QFont>

#include <cstdlib>

inline int FontHeightOf(const QFont& font)
{
    return font.pixelSize() > 0 ? -font.pixelSize() : 0;
}

inline QFont WithFontHeight(QFont font, int height)
{
    font.setPixelSize(std::abs(height));
    return font;
}
