#include "AniCtrls/epRunStr.h"

#include <QFontMetrics>
#include <QPainter>

TepRunStr::TepRunStr(QWidget* parent) : TEffectGControl(parent)
{
    // The control starts without a caption, whatever its component name.
    SetCaption(QString());
    resize(50, 25);
    // Off until Active is written; the handler stays bound, and a timer that is off never ticks.
    ScrollTimer = new TTimer(this);
    ScrollTimer->SetEnabled(false);
    ScrollTimer->SetOnTimer([this](QObject* sender) { TimerTick(sender); });
    ScrollTimer->SetInterval(50);
}

// The timer, a child, goes with the control; stopping first lets OnStop see the control whole.
TepRunStr::~TepRunStr()
{
    ApplyActive(false);
}

void TepRunStr::DrawContent()
{
    QPainter& canvas = Buffer->Canvas();
    if (!active_)
        TextX = width();
    const QFontMetrics metrics(canvas.font());
    const int textWidth = metrics.horizontalAdvance(Caption());
    if (TextX < -textWidth)  // the text's right end has passed the left edge
        TextX = width();
    canvas.setBrush(Qt::NoBrush);
    canvas.setBackgroundMode(Qt::TransparentMode);
    const int top = height() / 2 - metrics.height() / 2;
    canvas.drawText(TextX, top + metrics.ascent(), Caption());
}

void TepRunStr::TimerTick(QObject*)
{
    if (isHidden())
        return;
    TextX -= step_;
    // The same wrap as the drawing's, here too: a strip that is shown but never painted (its window
    // covered or minimised) would otherwise count down without end.
    if (TextX < 0 && TextX < -QFontMetrics(font()).horizontalAdvance(Caption()))
        TextX = width();
    RepaintNoErase();
}

void TepRunStr::ApplyActive(bool value)
{
    if (value == active_)
        return;
    if (value) {
        TextX = width();
        ScrollTimer->SetEnabled(true);
        active_ = ScrollTimer->Enabled();
        DoStart();
    } else {
        ScrollTimer->SetEnabled(false);
        active_ = false;
        DoStop();
        RepaintNoErase();
    }
}

void TepRunStr::DoStart()
{
    if (OnStart)
        OnStart(this);
}

void TepRunStr::DoStop()
{
    if (OnStop)
        OnStop(this);
}
