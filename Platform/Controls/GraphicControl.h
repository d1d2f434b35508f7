// Stands in for the class library's split between windowed controls (buttons, boxes, the status
// bar: plain Qt widgets) and windowless "graphic" controls (labels, images, effect controls),
// which draw themselves onto their parent and which a re-created backdrop may redraw.
#pragma once

#include <QColor>

class QWidget;

// The tag that marks a widget as a graphic control; it paints itself into a given painter through
// QWidget::render with no render flags, that is, exactly what its paint event draws.
class TGraphicControl {
public:
    TGraphicControl();
    virtual ~TGraphicControl() = default;
};

bool IsGraphicControl(const QWidget* widget);

// A control's colour (its "Color" property), or for a widget without one the colour its
// background is filled with.
QColor ColorOf(const QWidget* widget);

// The class library's colour rule for a control: after construction it takes its parent's colour
// when placed on the parent and whenever the parent's colour changes; writing a different colour
// turns that off. The owner calls Follow() from changeEvent().
class TParentColor {
public:
    TParentColor(QWidget* owner, QColor initial) : owner_(owner), color_(initial) {}

    QColor Color() const { return color_; }
    bool ParentColor() const { return parentColor_; }
    // Returns true when the colour changed.
    bool SetColor(const QColor& color);
    void SetParentColor(bool follow);
    // Call on QEvent::ParentChange and QEvent::PaletteChange; true when the colour changed.
    bool Follow();

private:
    QWidget* owner_;
    QColor color_;
    bool parentColor_ = true;
};
