// Stands in for the class library's label: a windowless control that, unless Transparent, fills
// its rectangle with its colour (its parent's, until a colour of its own is written).
#pragma once

#include "Platform/Controls/GraphicWidget.h"

#include <QLabel>

class TLabel : public TGraphicWidget<QLabel> {
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)

public:
    explicit TLabel(QWidget* parent = nullptr);

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool transparent_ = false;
};
