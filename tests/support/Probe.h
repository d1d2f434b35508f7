// A timer on the test's (the window's) thread, as a window manager's pings would be answered there:
// while a synchronisation waits, its fires show that the event loop runs. Liveness is shown by fires
// counted, never by a time measured.
#pragma once

#include <QTimer>

class Probe {
public:
    explicit Probe(int intervalMs = 20)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++fires_; });
        timer_.start(intervalMs);
    }
    int Fires() const { return fires_; }

private:
    QTimer timer_;
    int fires_ = 0;
};
