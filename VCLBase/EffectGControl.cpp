#include "VCLBase/EffectGControl.h"

#include "GrUtils/PaintBackdrop.h"
#include "Platform/Controls/ControlFont.h"
#include "Platform/Controls/GraphicControlAccessible.h"

#include <QEvent>
#include <QPainter>

// The opaque style of the class library is Qt's WA_OpaquePaintEvent: the widget covers its whole
// rectangle itself, so the parent is not painted beneath it first.
TEffectGControl::TEffectGControl(QWidget* parent)
    : QWidget(parent), color_(this, palette().color(QPalette::Base))  // clWindow
{
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    color_.Follow();
}

void TEffectGControl::ApplyTransparent(bool value)
{
    transparent_ = value;
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    repaint();
}

void TEffectGControl::SetColor(const QColor& color)
{
    if (color_.SetColor(color))
        update();
}

void TEffectGControl::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    NotifyCaptionChanged(this);
    update();
}

int TEffectGControl::FontHeight() const
{
    return FontHeightOf(font());
}

void TEffectGControl::SetFontHeight(int height)
{
    setFont(WithFontHeight(font(), height));
}

QColor TEffectGControl::FontColor() const
{
    return FontColorOf(*this);
}

void TEffectGControl::SetFontColor(const QColor& color)
{
    SetFontColorOf(*this, color);
}

void TEffectGControl::paintEvent(QPaintEvent*)
{
    PaintFrame();
}

void TEffectGControl::PaintFrame()
{
    // Composed at the screen's pixel ratio, so that the frame is as sharp as the text Qt draws
    // beside it, under any display scale.
    Buffer = std::make_unique<TBitmap>(width(), height(), devicePixelRatioF());
    QPainter& canvas = Buffer->Canvas();
    canvas.setFont(font());
    canvas.setPen(FontColor());
    if (transparent_)
        PaintParentBackground();
    else
        canvas.fillRect(0, 0, width(), height(), Color());
    DrawContent();
    QPainter(this).drawImage(0, 0, Buffer->Image());
    Buffer.reset();
}

void TEffectGControl::PaintParentBackground()
{
    QPainter& canvas = Buffer->Canvas();
    canvas.fillRect(0, 0, width(), height(), ColorOf(parentWidget()));
    PaintBackdrop(this, canvas);
}

void TEffectGControl::RepaintNoErase()
{
    if (!transparent_) {
        repaint();
        return;
    }
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    repaint();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TEffectGControl::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // What lies beneath depends on where the control stands.
    if (transparent_)
        repaint();
}

void TEffectGControl::changeEvent(QEvent* event)
{
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) && color_.Follow())
        update();
    QWidget::changeEvent(event);
}
