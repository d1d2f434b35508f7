// A seam for the order in which the real clock library tries its two ways to the clock. Inside the
// test's namespace the kernel refuses clock_settime with EPERM, which looks the same whether the
// library called it or not; from here on, for the whole process, clock_settime fails with `error`
// instead (a seccomp filter, which the process cannot lift), so that a direct call shows in the
// cause it leaves. Call it at most once per test process, before anything sets the clock.
#pragma once

#include <QString>

// Empty on success, else why the filter could not be installed.
QString MakeClockSettingFailWith(int error);
