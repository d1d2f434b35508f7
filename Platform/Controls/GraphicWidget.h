// A windowless control on a Qt widget class (QWidget, QLabel) with the class library's colour and
// font properties, in one place for every such control: Color with the parent-colour rule,
// FontHeight and FontColor. The derived class declares them as Qt properties.
#pragma once

#include "Platform/Controls/ControlFont.h"
#include "Platform/Controls/GraphicControl.h"

#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QWidget>

template <typename Base>
class TGraphicWidget : public Base, public TGraphicControl {
public:
    QColor Color() const { return color_.Color(); }
    void SetColor(const QColor& color)
    {
        if (color_.SetColor(color))
            this->update();
    }
    bool ParentColor() const { return color_.ParentColor(); }

    // The font's height as the class library gives it: negative, the character height in pixels.
    int FontHeight() const { return FontHeightOf(this->font()); }
    void SetFontHeight(int height) { this->setFont(WithFontHeight(this->font(), height)); }
    QColor FontColor() const { return FontColorOf(*this); }
    void SetFontColor(const QColor& color) { SetFontColorOf(*this, color); }

protected:
    // The palette's `initial` colour is the control's until it is placed on a parent, whose colour
    // it takes.
    TGraphicWidget(QWidget* parent, QPalette::ColorRole initial) : Base(parent), color_(this, this->palette().color(initial))
    {
        color_.Follow();
    }

    void changeEvent(QEvent* event) override
    {
        if ((event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) && color_.Follow())
            this->update();
        Base::changeEvent(event);
    }

private:
    TParentColor color_;
};
