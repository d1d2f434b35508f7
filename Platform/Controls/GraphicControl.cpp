#include "Platform/Controls/GraphicControl.h"

#include "Platform/Controls/GraphicControlAccessible.h"

#include <QAccessible>
#include <QVariant>
#include <QWidget>

TGraphicControl::TGraphicControl()
{
    // Qt asks every installed factory for every object it reports on, from the first paint on:
    // the one for graphic controls comes with the first of them.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(GraphicControlAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
}

bool IsGraphicControl(const QWidget* widget)
{
    return dynamic_cast<const TGraphicControl*>(widget) != nullptr;
}

QColor ColorOf(const QWidget* widget)
{
    const QVariant color = widget->property("Color");
    if (color.canConvert<QColor>() && color.value<QColor>().isValid())
        return color.value<QColor>();
    return widget->palette().color(widget->backgroundRole());
}

bool TParentColor::SetColor(const QColor& color)
{
    if (color == color_)
        return false;
    color_ = color;
    parentColor_ = false;
    return true;
}

void TParentColor::SetParentColor(bool follow)
{
    parentColor_ = follow;
    Follow();
}

bool TParentColor::Follow()
{
    const QWidget* parent = owner_->parentWidget();
    if (!parentColor_ || parent == nullptr)
        return false;
    const QColor inherited = ColorOf(parent);
    if (inherited == color_)
        return false;
    color_ = inherited;
    return true;
}
