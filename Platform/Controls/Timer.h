// Stands in for the class library's timer component: Enabled, Interval and OnTimer, ticking on
// the GUI thread through the event loop.
#pragma once

#include "Platform/Controls/NotifyEvent.h"

#include <QBasicTimer>
#include <QObject>

class TTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(unsigned Interval READ Interval WRITE SetInterval)

public:
    explicit TTimer(QObject* owner = nullptr);

    bool Enabled() const { return enabled_; }
    // Switching on starts a fresh interval. Throws EOutOfResources when no system timer can be had;
    // the timer then stays off, so that switching on again tries again.
    void SetEnabled(bool enabled);

    unsigned Interval() const { return interval_; }
    // Milliseconds; 0 keeps the timer from running although it stays Enabled. Throws
    // EOutOfResources, like enabling, when no system timer can be had for the interval.
    void SetInterval(unsigned interval);

    const TNotifyEvent& OnTimer() const { return onTimer_; }
    // Like the class library's timer, one without a handler does not run.
    void SetOnTimer(TNotifyEvent handler);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void UpdateTimer();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    TNotifyEvent onTimer_;
    QBasicTimer timer_;
};
