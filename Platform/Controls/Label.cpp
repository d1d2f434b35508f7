#include "Platform/Controls/Label.h"

#include "Platform/Controls/ControlFont.h"

#include <QEvent>
#include <QPainter>


TLabel::TLabel(QWidget* parent) : QLabel(parent), color_(this, palette().color(QPalette::Button))
{
    color_.Follow();
    // The class library's labels draw their text from the top of their box; Qt's centre it.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    update();
}

void TLabel::SetColor(const QColor& color)
{
    if (color_.SetColor(color))
        update();
}

int TLabel::FontHeight() const
{
    return FontHeightOf(font());
}

void TLabel::SetFontHeight(int height)
{
    setFont(WithFontHeight(font(), height));
}

QColor TLabel::FontColor() const
{
    return FontColorOf(*this);
}

void TLabel::SetFontColor(const QColor& color)
{
    SetFontColorOf(*this, color);
}

void TLabel::paintEvent(QPaintEvent* event)
{
    // The fill is part of the label's own painting, so a re-created backdrop shows it too.
    if (!transparent_)
        QPainter(this).fillRect(rect(), Color());
    QLabel::paintEvent(event);
}

void TLabel::changeEvent(QEvent* event)
{
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) && color_.Follow())
        update();
    QLabel::changeEvent(event);
}
