// Key material that is wiped when it is dropped: stands in for the run-time library's secure
// zeroing of memory, which the compiler may not leave out as a store nobody reads.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Overwrites `bytes` with zeros, in a way no optimisation removes.
void WipeBytes(std::span<std::uint8_t> bytes);

// N bytes held in place (never copied or moved, so no copy is left behind unwiped) and wiped when
// they go.
template <std::size_t N>
class TWipedBytes {
public:
    TWipedBytes() = default;
    ~TWipedBytes() { WipeBytes(bytes_); }
    TWipedBytes(const TWipedBytes&) = delete;
    TWipedBytes& operator=(const TWipedBytes&) = delete;

    std::span<std::uint8_t, N> Span() { return bytes_; }
    std::span<const std::uint8_t, N> Span() const { return bytes_; }

private:
    std::array<std::uint8_t, N> bytes_{};
};
