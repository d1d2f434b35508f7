// Stands in for the few Windows integer types that the clock and time-zone records are made of.
#pragma once

#include <cstdint>

using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = int;
