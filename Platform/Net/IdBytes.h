// Bytes as the protocols carry them (the SNTP packet, the key exchange's records, the NTS time
// request): one buffer type, and big-endian numbers read and written at an offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using TIdBytes = std::vector<std::uint8_t>;
using TIdByteSpan = std::span<const std::uint8_t>;

inline std::uint16_t ReadUint16(TIdByteSpan bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

inline std::uint32_t ReadUint32(TIdByteSpan bytes, std::size_t offset)
{
    return std::uint32_t{ReadUint16(bytes, offset)} << 16 | ReadUint16(bytes, offset + 2);
}

inline void WriteUint32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

inline void AppendUint16(TIdBytes& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

inline void Append(TIdBytes& bytes, TIdByteSpan more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}
