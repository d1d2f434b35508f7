// Bytes as the key exchange and the time request carry them: big-endian numbers, read and
// written at an offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using TNtsBytes = std::vector<std::uint8_t>;
using TNtsByteSpan = std::span<const std::uint8_t>;

inline std::uint16_t ReadUint16(TNtsByteSpan bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

inline std::uint32_t ReadUint32(TNtsByteSpan bytes, std::size_t offset)
{
    return std::uint32_t{ReadUint16(bytes, offset)} << 16 | ReadUint16(bytes, offset + 2);
}

inline void AppendUint16(TNtsBytes& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

inline void Append(TNtsBytes& bytes, TNtsByteSpan more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}
