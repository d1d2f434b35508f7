// Stands in for the Win32 count of milliseconds since the system started: a monotonic clock that a
// change of the time of day does not move. Part of the clock seam: the program links the real one
// (Platform/Clock), tests a stand-in they can advance.
#pragma once

#include <cstdint>

std::uint64_t GetTickCount64();
