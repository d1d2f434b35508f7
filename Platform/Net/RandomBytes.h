// Unpredictable bytes from the kernel, for the identifiers and nonces an authenticated exchange
// must never repeat.
#pragma once

#include "Platform/Net/IdBytes.h"

#include <cstddef>

// Throws Exception when the kernel cannot give them.
TIdBytes RandomBytes(std::size_t count);
