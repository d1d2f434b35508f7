// The day this program was released, fixed when it is built. No correct clock reads earlier, so no
// server's time before it is set, and no certificate that expired before it is current, whatever
// the clock says. The program links the build's date (ReleaseDate.cpp); tests link an earlier one
// of their own, so that their fixed dates stay usable.
#pragma once

#include <cstdint>

// Seconds since 1970-01-01 00:00:00 UTC at the start of the release day.
std::int64_t ReleaseUnixSeconds();
