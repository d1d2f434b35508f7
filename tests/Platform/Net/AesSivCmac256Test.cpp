// AES-SIV-CMAC-256 through GnuTLS against known answers, and what it must refuse. RFC 5297's own
// examples give the cipher its associated data as a list (A.1: one item and no nonce, A.2: two
// and a nonce); NTS, and GnuTLS's interface, give exactly one item and a nonce. The answers below
// keep RFC 5297's keys and inputs in that shape. They were computed with OpenSSL's AES-SIV, which
// gives RFC 5297's A.1 and A.2 outputs exactly for the RFC's own shapes.
#include "Platform/Net/AesSivCmac256.h"
#include "Platform/Net/IdException.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>

namespace {



TIdBytes Hex(const char* hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    return {bytes.begin(), bytes.end()};
}

struct KnownAnswer {
    const char* name;
    TIdBytes key;
    TIdBytes associated;
    TIdBytes nonce;
    TIdBytes plaintext;
    TIdBytes sealed;  // the synthetic IV, then the ciphertext
};

const KnownAnswer Answers[] = {
    {"A.1's key, associated data and plaintext, with A.2's nonce",
     Hex("fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"),
     Hex("101112131415161718191a1b1c1d1e1f2021222324252627"), Hex("09f911029d74e35bd84156c5635688c0"),
     Hex("112233445566778899aabbccddee"), Hex("b477a36b0d0f78987d985f3887a7572d52352f0ed261459e0de50f268260")},
    {"A.2's key, first associated data, nonce and plaintext",
     Hex("7f7e7d7c7b7a79787776757473727170404142434445464748494a4b4c4d4e4f"),
     Hex("00112233445566778899aabbccddeeffdeaddadadeaddadaffeeddccbbaa99887766554433221100"),
     Hex("09f911029d74e35bd84156c5635688c0"),
     Hex("7468697320697320736f6d6520706c61696e7465787420746f20656e6372797074207573696e67205349562d414553"),
     Hex("85825e22e90cf2ddda2c548dc7c1b6310dcdaca0cebf9dc6cb90583f5bf1506e02cd48832b00e4e598b2b22a53e6199d4df0c166"
         "6a35a0433b250dc134d776")},
};

TEST(AesSivCmac256Test, SealsAndOpensTheKnownAnswers)
{
    for (const KnownAnswer& a : Answers) {
        SCOPED_TRACE(a.name);
        const TAesSivCmac256 cipher(a.key);
        EXPECT_EQ(cipher.Seal(a.nonce, a.associated, a.plaintext), a.sealed);
        EXPECT_EQ(cipher.Open(a.nonce, a.associated, a.sealed), a.plaintext);
    }
}

// Whatever an attacker changes, the seal no longer opens.
TEST(AesSivCmac256Test, AnythingChangedDoesNotOpen)
{
    const KnownAnswer& a = Answers[1];
    const TAesSivCmac256 cipher(a.key);
    const auto flipped = [](TIdBytes bytes, std::size_t at) {
        bytes[at] ^= 0x01;
        return bytes;
    };
    TIdBytes otherKey = a.key;
    otherKey[31] ^= 0x80;
    const struct {
        const char* name;
        TIdBytes nonce;
        TIdBytes associated;
        TIdBytes sealed;
    } cases[] = {
        {"a bit of the tag", a.nonce, a.associated, flipped(a.sealed, 0)},
        {"a bit of the ciphertext", a.nonce, a.associated, flipped(a.sealed, a.sealed.size() - 1)},
        {"a bit of the associated data", a.nonce, flipped(a.associated, 5), a.sealed},
        {"a bit of the nonce", flipped(a.nonce, 15), a.associated, a.sealed},
        {"the associated data cut short", a.nonce, TIdBytes(a.associated.begin(), a.associated.end() - 1), a.sealed},
        {"the tag alone", a.nonce, a.associated, TIdBytes(a.sealed.begin(), a.sealed.begin() + 16)},
        {"shorter than a tag", a.nonce, a.associated, TIdBytes(a.sealed.begin(), a.sealed.begin() + 15)},
        {"no nonce", {}, a.associated, a.sealed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cipher.Open(c.nonce, c.associated, c.sealed), std::nullopt);
    }
    EXPECT_EQ(TAesSivCmac256(otherKey).Open(a.nonce, a.associated, a.sealed), std::nullopt) << "another key";
    EXPECT_THROW(cipher.Seal({}, a.associated, a.plaintext), EIdException) << "no seal without a nonce";
}

}  // namespace
