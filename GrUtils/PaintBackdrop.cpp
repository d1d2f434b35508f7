#include "GrUtils/PaintBackdrop.h"

#include "Platform/Controls/GraphicControl.h"

#include <QPainter>
#include <QWidget>

namespace {

// What a windowed control paints itself into a painter whose origin is at its own top-left
// corner: only its paint event's drawing, neither its erased background nor its children.
void PaintOwnFace(QWidget* widget, QPainter& canvas)
{
    widget->render(&canvas, QPoint(), QRegion(), QWidget::RenderFlags());
}

}  // namespace

void PaintBackdrop(const QWidget* control, QPainter& canvas)
{
    QWidget* parent = control->parentWidget();
    if (parent == nullptr)
        return;
    // Qt keeps a parent's children in stacking order, bottom first. The count is taken once.
    const QObjectList siblings = parent->children();
    const QRect area = control->geometry();

    // The parent's own face. The origin is set rather than moved, as the canvas starts at (0, 0).
    canvas.save();
    canvas.setTransform(QTransform::fromTranslate(-area.left(), -area.top()));
    canvas.setClipRect(QRect(0, 0, parent->width(), parent->height()), Qt::IntersectClip);
    PaintOwnFace(parent, canvas);
    canvas.restore();

    // The windowless siblings beneath the control; nothing stacked above it.
    for (QObject* entry : siblings) {
        auto* sibling = qobject_cast<QWidget*>(entry);
        if (sibling == nullptr || !IsGraphicControl(sibling))
            continue;
        if (sibling == control)
            break;
        const QRect rect = sibling->geometry();
        if (!rect.intersects(area) || sibling->isHidden())
            continue;
        canvas.save();
        canvas.setTransform(QTransform::fromTranslate(rect.left() - area.left(), rect.top() - area.top()));
        canvas.setClipRect(QRect(0, 0, rect.width(), rect.height()), Qt::IntersectClip);
        PaintOwnFace(sibling, canvas);
        canvas.restore();
    }
}
