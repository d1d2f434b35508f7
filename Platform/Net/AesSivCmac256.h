// AEAD_AES_SIV_CMAC_256 (RFC 5297) with one 32-byte key, through GnuTLS: the seal puts the 16-byte
// synthetic IV before the ciphertext, as NTS carries it.
#pragma once

#include "Platform/Net/IdBytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class TAesSivCmac256 {
public:
    static constexpr std::size_t KeySize = 32;
    static constexpr std::size_t TagSize = 16;

    // Throws std::invalid_argument for a key of another size, and ETlsUnavailable when GnuTLS cannot
    // be loaded or has no AES-SIV.
    explicit TAesSivCmac256(TIdByteSpan key);
    ~TAesSivCmac256();
    TAesSivCmac256(const TAesSivCmac256&) = delete;
    TAesSivCmac256& operator=(const TAesSivCmac256&) = delete;

    // Throws EIdException for an empty nonce.
    TIdBytes Seal(TIdByteSpan nonce, TIdByteSpan associated,
                                   TIdByteSpan plaintext) const;
    // Nullopt when the ciphertext does not authenticate (or there is no nonce).
    std::optional<TIdBytes> Open(TIdByteSpan nonce,
                                                  TIdByteSpan associated,
                                                  TIdByteSpan ciphertext) const;

private:
    void* handle_ = nullptr;  // gnutls_aead_cipher_hd_t
};
