// The class library's font settings on Qt widgets. A font height, negative, is the character
// height in pixels, which is Qt's pixel size (a positive one, the cell height, is taken as the
// same size); the font colour is the widget's text colour.
#pragma once

#include <QFont>
#include <QPalette>
#include <QWidget>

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

inline QColor FontColorOf(const QWidget& widget)
{
    return widget.palette().color(QPalette::WindowText);
}

inline void SetFontColorOf(QWidget& widget, const QColor& color)
{
    QPalette colours = widget.palette();
    colours.setColor(QPalette::WindowText, color);
    widget.setPalette(colours);
}
