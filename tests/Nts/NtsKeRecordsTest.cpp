// The key exchange's records: the request byte for byte, and each kind of response the client
// must accept or refuse.
#include "Nts/NtsKeRecords.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <initializer_list>
#include <string>

namespace {

// One record: type (with its critical bit), then the body's bytes.
TIdBytes Record(std::uint16_t type, const TIdBytes& body)
{
    TIdBytes bytes;
    AppendUint16(bytes, type);
    // The length counts the body alone, not the four bytes before it: Record(NtsKe::NewCookie,
    // {9}) is five bytes long with length 1. The largest body in these tests is 1025 bytes, well
    // within 16 bits.
    AppendUint16(bytes, static_cast<std::uint16_t>(body.size()));
    Append(bytes, body);
    return bytes;
}

// Puts the records one after another in the order given and adds nothing, so a list without End
// makes a response that has not ended.
TIdBytes Join(std::initializer_list<TIdBytes> records)
{
    TIdBytes bytes;
    for (const TIdBytes& record : records)
        Append(bytes, record);
    return bytes;
}

// Or'ed into a record's type. A reader may skip an unknown type without this bit but must refuse
// one with it.
constexpr std::uint16_t C = NtsKe::CriticalBit;
// Protocol 0 is NTPv4. Together with Siv, Cookie and End this is the smallest response the client
// agrees to; the fault cases leave out, repeat or replace one of the four.
const TIdBytes Ntp = Record(C | NtsKe::NextProtocol, {0, 0});
// Sent without the critical bit, although the request sets it on the same type: the reader must
// take the answer without it.
const TIdBytes Siv = Record(NtsKe::AeadAlgorithm, {0, 15});
const TIdBytes Cookie = Record(NtsKe::NewCookie, {1, 2, 3, 4});
const TIdBytes End = Record(C | NtsKe::EndOfMessage, {});

// A response read in one piece, as far as the bytes go.
TNtsKeResponse ReadResponse(TIdByteSpan bytes)
{
    // A new reader for each response, since a reader gathers what it is fed.
    TNtsKeReader reader;
    reader.Feed(bytes);
    return reader.Response();
}

TEST(NtsKeRecordsTest, TheRequestAsksForNtpV4WithAesSivCmac256)
{
    // Literal bytes keep this check independent of AppendUint16 and of the NtsKe constants, which
    // a test built with Record would share with the code under test.
    const TIdBytes expected = {0x80, 0x01, 0x00, 0x02, 0x00, 0x00,   // next protocol, critical: NTPv4
                                0x80, 0x04, 0x00, 0x02, 0x00, 0x0F,   // AEAD, critical: 15
                                0x80, 0x00, 0x00, 0x00};              // end of message
    EXPECT_EQ(BuildNtsKeRequest(), expected);
    // The context is the protocol (0, 0), the algorithm (0, 15) and one byte for the direction.
    // That last byte alone separates the two keys; swapped, client and server would each open with
    // the wrong one.
    EXPECT_EQ(NtsExporterContext(TNtsKeyDirection::ClientToServer), (TIdBytes{0, 0, 0, 15, 0}));
    EXPECT_EQ(NtsExporterContext(TNtsKeyDirection::ServerToClient), (TIdBytes{0, 0, 0, 15, 1}));
}

TEST(NtsKeRecordsTest, AnAgreedResponseGivesItsCookiesServerAndPort)
{
    const TIdBytes bytes = Join({Ntp, Siv, Record(NtsKe::Server, {'t', 'i', 'm', 'e', '.', 'e', 'x'}),
                                  Record(NtsKe::Port, {0x01, 0x7B}), Cookie, Record(NtsKe::NewCookie, {9}),
                                  Record(NtsKe::Warning, {0, 1}), Record(0x4000, {7}), End,
                                  Record(C | 0x4000, {})});  // after the end: not read
    const TNtsKeResponse response = ReadResponse(bytes);
    // Agreed although a warning and a record of unknown type 0x4000 are in it, as neither has the
    // critical bit. The critical 0x4000 after End would make the response Malformed if it were
    // read.
    ASSERT_EQ(response.Outcome, TNtsKeOutcome::Agreed);
    EXPECT_EQ(response.Cookies, (std::vector<TIdBytes>{{1, 2, 3, 4}, {9}}));
    EXPECT_EQ(response.Server, "time.ex");
    // 0x01 * 256 + 0x7B = 256 + 123. With the bytes swapped it would be 31489.
    EXPECT_EQ(response.Port, 379);

    const TNtsKeResponse plain = ReadResponse(Join({Ntp, Siv, Cookie, End}));
    EXPECT_EQ(plain.Outcome, TNtsKeOutcome::Agreed);
    EXPECT_EQ(plain.Server, "") << "the key-exchange host";
    // A record naming port 0 is refused as Malformed, so in an agreed response a false Port means
    // only that the server named none.
    EXPECT_FALSE(plain.Port);
}

// A client keeps at most eight cookies, whatever the server sends: the first eight.
TEST(NtsKeRecordsTest, AtMostEightCookiesAreKept)
{
    TIdBytes bytes = Join({Ntp, Siv});
    // Each cookie's body is its own index, which shows below which of the twenty were kept.
    for (std::uint8_t i = 0; i < 20; ++i)
        Append(bytes, Record(NtsKe::NewCookie, {i}));
    Append(bytes, End);
    const TNtsKeResponse response = ReadResponse(bytes);
    ASSERT_EQ(response.Outcome, TNtsKeOutcome::Agreed);
    // The surplus is dropped without failing the response. Keeping the last eight instead would
    // give 12 at the front and 19 at the back.
    ASSERT_EQ(response.Cookies.size(), 8u);
    EXPECT_EQ(response.Cookies.front(), TIdBytes{0});
    EXPECT_EQ(response.Cookies.back(), TIdBytes{7});
}

TEST(NtsKeRecordsTest, AResponseIsReadOnlyOnceItHasEnded)
{
    const TIdBytes whole = Join({Ntp, Siv, Cookie, End});
    // Every proper prefix, from no bytes to 23 of the 24. With 20 bytes all but End has come, and
    // even then the cookie must not be handed out, because an error record could still follow.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const TNtsKeResponse partial = ReadResponse(TIdByteSpan(whole).first(size));
        EXPECT_EQ(partial.Outcome, TNtsKeOutcome::Incomplete) << size;
        EXPECT_TRUE(partial.Cookies.empty()) << size;
    }
    // Four-byte records that are each harmless by themselves, so only the size limit can end the
    // reading. Without it a server could keep the client reading for as long as it liked.
    TIdBytes unknown;
    while (unknown.size() < NtsKe::MaxResponseSize)
        Append(unknown, Record(0x4000, {}));
    EXPECT_EQ(ReadResponse(unknown).Outcome, TNtsKeOutcome::Malformed) << "never ends within the limit";
}

// However the response is cut into pieces (TLS records of any size), it reads as when whole; a
// cookie of 1024 bytes is still taken.
TEST(NtsKeRecordsTest, AResponseReadsTheSameInAnyPieces)
{
    // The record is 1028 bytes with its type and length, more than the largest piece below, so it
    // spans several calls of Feed at each piece size.
    const TIdBytes big = Record(NtsKe::NewCookie, TIdBytes(NtsKe::MaxCookieSize, 7));
    // One response that agrees, one that ends in a server error with code 2, and one that is
    // malformed by its port 0.
    const TIdBytes responses[] = {
        Join({Ntp, Siv, Record(NtsKe::Server, {'t', '.', 'e'}), Record(NtsKe::Port, {0x01, 0x7B}), Cookie, big, End}),
        Join({Ntp, Siv, Cookie, Record(C | NtsKe::Error, {0, 2}), End}),
        Join({Ntp, Siv, Record(NtsKe::Port, {0, 0}), Cookie, End}),
    };
    for (const TIdBytes& whole : responses) {
        const TNtsKeResponse expected = ReadResponse(whole);
        // If the whole response read as Incomplete, equal results from the pieces would prove
        // nothing.
        ASSERT_NE(expected.Outcome, TNtsKeOutcome::Incomplete);
        // In the first record of six bytes, pieces of 1 and 3 split the type and length, and a
        // piece of 5 splits the body; 1000 cuts only the long cookie's response.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{1000}}) {
            TNtsKeReader reader;
            // The last piece is cut to what is left, since a subspan past the end is undefined.
            // Feeding goes on after a faulty record, so later pieces must not undo its outcome.
            for (std::size_t at = 0; at < whole.size(); at += piece)
                reader.Feed(TIdByteSpan(whole).subspan(at, std::min(piece, whole.size() - at)));
            const TNtsKeResponse response = reader.Response();
            EXPECT_EQ(response.Outcome, expected.Outcome) << piece;
            EXPECT_EQ(response.Cookies, expected.Cookies) << piece;
            EXPECT_EQ(response.Server, expected.Server) << piece;
            EXPECT_EQ(response.Port, expected.Port) << piece;
            EXPECT_EQ(response.ErrorCode, expected.ErrorCode) << piece;
        }
    }
    // The loop compares the pieces only with the whole reading, so a cookie lost or cut in both
    // would pass there; this line catches it.
    EXPECT_EQ(ReadResponse(responses[0]).Cookies.back().size(), NtsKe::MaxCookieSize);
}

struct ResponseCase {
    const char* name;
    TIdBytes bytes;
    TNtsKeOutcome outcome;
    // Rows that give no code also require the response to report 0.
    std::uint16_t errorCode = 0;
};

TEST(NtsKeRecordsTest, EachFaultOfAResponseHasItsOutcome)
{
    using O = TNtsKeOutcome;
    // An empty list, or one foreign entry, means nothing in common; a record that is missing,
    // repeated or of the wrong length is Malformed. Some rows have two faults and so fix which one
    // wins: an error record gives ServerError though protocol and algorithm are missing too, and
    // no common protocol is reported before the missing algorithm record.
    const ResponseCase cases[] = {
        {"an error record", Join({Record(C | NtsKe::Error, {0, 1}), End}), O::ServerError, 1},
        {"an error after agreement", Join({Ntp, Siv, Cookie, Record(C | NtsKe::Error, {0, 2}), End}), O::ServerError, 2},
        {"no protocol in common", Join({Record(C | NtsKe::NextProtocol, {}), End}), O::NoCommonProtocol},
        {"another protocol", Join({Record(C | NtsKe::NextProtocol, {0x80, 0}), Siv, Cookie, End}), O::NoCommonProtocol},
        {"no algorithm in common", Join({Ntp, Record(NtsKe::AeadAlgorithm, {}), End}), O::NoCommonAlgorithm},
        {"another algorithm", Join({Ntp, Record(NtsKe::AeadAlgorithm, {0, 30}), Cookie, End}), O::NoCommonAlgorithm},
        {"no cookie", Join({Ntp, Siv, End}), O::NoCookie},
        {"no protocol record", Join({Siv, Cookie, End}), O::Malformed},
        {"no algorithm record", Join({Ntp, Cookie, End}), O::Malformed},
        {"two protocol records", Join({Ntp, Ntp, Siv, Cookie, End}), O::Malformed},
        {"a protocol list of two", Join({Record(C | NtsKe::NextProtocol, {0, 0, 0, 0}), Siv, Cookie, End}), O::Malformed},
        {"an odd protocol body", Join({Record(C | NtsKe::NextProtocol, {0}), Siv, Cookie, End}), O::Malformed},
        {"two algorithm records", Join({Ntp, Siv, Siv, Cookie, End}), O::Malformed},
        {"an empty cookie", Join({Ntp, Siv, Record(NtsKe::NewCookie, {}), End}), O::Malformed},
        {"a port of three bytes", Join({Ntp, Siv, Cookie, Record(NtsKe::Port, {0, 0, 123}), End}), O::Malformed},
        {"two ports", Join({Ntp, Siv, Cookie, Record(NtsKe::Port, {0, 123}), Record(NtsKe::Port, {0, 123}), End}), O::Malformed},
        {"a server name with a space", Join({Ntp, Siv, Cookie, Record(NtsKe::Server, {'a', ' ', 'b'}), End}), O::Malformed},
        {"a server name with a slash", Join({Ntp, Siv, Cookie, Record(NtsKe::Server, {'a', '/', 'b'}), End}), O::Malformed},
        {"an empty server name", Join({Ntp, Siv, Cookie, Record(NtsKe::Server, {}), End}), O::Malformed},
        {"an unknown critical record", Join({Ntp, Siv, Cookie, Record(C | 0x4000, {}), End}), O::Malformed},
        {"an end with a body", Join({Ntp, Siv, Cookie, Record(C | NtsKe::EndOfMessage, {0})}), O::Malformed},
        {"a short error record", Join({Record(C | NtsKe::Error, {1}), End}), O::Malformed},
        {"port 0", Join({Ntp, Siv, Cookie, Record(NtsKe::Port, {0, 0}), End}), O::Malformed},
        {"a cookie of 1025 bytes", Join({Ntp, Siv, Record(NtsKe::NewCookie, TIdBytes(1025, 7)), End}), O::Malformed},
    };
    for (const ResponseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TNtsKeResponse response = ReadResponse(c.bytes);
        EXPECT_EQ(response.Outcome, c.outcome);
        EXPECT_EQ(response.ErrorCode, c.errorCode);
        // In several rows a good cookie came before the fault, as in the error after agreement; it
        // must be dropped with the rest.
        EXPECT_TRUE(response.Cookies.empty()) << "no cookie from a failed response";
    }
}

}  // namespace
