// A double rounded to a whole number, as std::floor and std::llround do, in the program's own code.
// Those two are calls into the maths library, and a library the executable names itself comes early
// in the order the loader searches for every symbol of every library at start-up: naming it cost
// about 40,000 instructions at every start, for two roundings. Exact for every |x| < 2^63, which every
// caller's range is well inside (day counts, milliseconds and seconds of the years 1..9999).
#pragma once

#include <cstdint>

// The greatest whole number not above x.
constexpr std::int64_t FloorToInt64(double x)
{
    const auto whole = static_cast<std::int64_t>(x);  // toward zero
    return static_cast<double>(whole) > x ? whole - 1 : whole;
}

// The nearest whole number, halves away from zero.
constexpr std::int64_t RoundToInt64(double x)
{
    const auto whole = static_cast<std::int64_t>(x);
    // Exact: x without its whole part has no more significant bits than x.
    const double fraction = x - static_cast<double>(whole);
    if (fraction >= 0.5)
        return whole + 1;
    if (fraction <= -0.5)
        return whole - 1;
    return whole;
}
