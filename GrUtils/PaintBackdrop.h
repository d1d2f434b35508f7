// Paints what lies beneath a control: its parent's own face and the windowless siblings stacked
// below it.
#pragma once

class QPainter;
class QWidget;

// Draws into `canvas`, whose origin must be at (0, 0), with the control's top-left corner at the
// origin. Draws nothing for a control without a parent.
void PaintBackdrop(const QWidget* control, QPainter& canvas);
