// Unpredictable bytes from the kernel, for the identifiers and nonces an authenticated exchange
// must never repeat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Throws Exception when the kernel cannot give them.
std::vector<std::uint8_t> RandomBytes(std::size_t count);
