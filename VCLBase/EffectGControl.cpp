#include "VCLBase/EffectGControl.h"

#include "GrUtils/PaintBackdrop.h"
#include "Platform/Controls/GraphicControlAccessible.h"

#include <QPainter>

// The opaque style of the class library is Qt's WA_OpaquePaintEvent: the widget covers its whole
// rectangle itself, so the parent is not painted beneath it first.
TEffectGControl::TEffectGControl(QWidget* parent)
    : TGraphicWidget(parent, QPalette::Base)  // clWindow
{
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TEffectGControl::ApplyTransparent(bool value)
{
    transparent_ = value;
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    repaint();
}

void TEffectGControl::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    NotifyCaptionChanged(this);
    update();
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
