#include "Platform/Controls/Timer.h"

#include "Platform/System/Exception.h"

#include <QTimerEvent>

#include <limits>

TTimer::TTimer(QObject* owner) : QObject(owner) {}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned interval)
{
    if (interval == interval_)
        return;
    interval_ = interval;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    onTimer_ = std::move(handler);
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    timer_.stop();
    if (!enabled_ || interval_ == 0 || !onTimer_)
        return;
    // Qt's timers take at most INT_MAX milliseconds; beyond that there is no timer to be had.
    if (interval_ <= static_cast<unsigned>(std::numeric_limits<int>::max()))
        timer_.start(static_cast<int>(interval_), this);
    if (!timer_.isActive()) {
        enabled_ = false;
        throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // An error escaping the handler goes on to the application object's report (TApplication).
    if (onTimer_)
        onTimer_(this);
}
