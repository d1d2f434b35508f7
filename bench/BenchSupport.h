// What the benchmark programs share: waiting without polling, the process's CPU time, and
// quitting at a window's first paint.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

// QTest::qWait would wake every 10 ms to poll; a plain event loop sleeps until there is work.
inline void RunEventLoopFor(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The process's CPU time over `seconds` of event loop, as a percentage of one core.
inline double CpuShareOver(int seconds)
{
    const double before = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunEventLoopFor(seconds);
    return 100.0 * (CpuSeconds() - before) / (wall.elapsed() / 1000.0);
}

// Ends the program once the watched window has painted for the first time.
class QuitAtFirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};
