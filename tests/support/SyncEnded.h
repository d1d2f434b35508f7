// A synchronisation runs on the window's worker thread: after a handler has started one, a test
// lets the event loop run until it, and the click that waited for it if any, have ended.
#pragma once

#include "MainWindow/Form1.h"

#include <QTest>

inline bool SyncEnded(const TForm1& form, int timeoutMs = 10'000)
{
    return QTest::qWaitFor([&] { return !form.schedule().InFlight(); }, timeoutMs);
}
