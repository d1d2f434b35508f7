// The windowless control that composes every frame off-screen: a background (its own colour, or
// while Transparent a re-creation of what lies beneath it), then the content a descendant draws,
// copied to the screen in one piece.
#pragma once

#include "Platform/Graphics/Bitmap.h"
#include "Platform/Controls/GraphicWidget.h"

#include <QWidget>

#include <memory>

class TEffectGControl : public TGraphicWidget<QWidget> {
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ Transparent WRITE ApplyTransparent STORED true)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)

public:
    explicit TEffectGControl(QWidget* parent = nullptr);

    bool Transparent() const { return transparent_; }
    // Stores the value, sets the opaque style while not transparent, and repaints at once, also
    // when the value is unchanged.
    void ApplyTransparent(bool value);

    // Color: clWindow after construction, but the parent's colour while ParentColor is on.

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

protected:
    // The six steps of a frame: a fresh Buffer, the font, the background, DrawContent, the copy to
    // the screen, and the Buffer gone again.
    void PaintFrame();
    // Draws the content on Buffer->Canvas(); the background is already there. Called once a frame.
    virtual void DrawContent() {}
    // Fills Buffer with the parent's colour and re-creates what lies beneath the control.
    void PaintParentBackground();
    // Repaints at once, without the parent erasing the background beneath the control first.
    void RepaintNoErase();

    // The paint in progress; empty outside a paint.
    std::unique_ptr<TBitmap> Buffer;

    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    bool transparent_ = false;
    QString caption_;
};
