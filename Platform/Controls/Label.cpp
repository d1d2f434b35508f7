#include "Platform/Controls/Label.h"

#include <QPainter>

TLabel::TLabel(QWidget* parent) : TGraphicWidget(parent, QPalette::Button)
{
    // The class library's labels draw their text from the top of their box; Qt's centre it.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    update();
}

void TLabel::paintEvent(QPaintEvent* event)
{
    // The fill is part of the label's own painting, so a re-created backdrop shows it too.
    if (!transparent_)
        QPainter(this).fillRect(rect(), Color());
    QLabel::paintEvent(event);
}
