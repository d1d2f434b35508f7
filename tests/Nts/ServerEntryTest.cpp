// What the server box's text asks for: one server as typed, an agreement of nts:// servers, or a
// refusal with its reason.
#include "Nts/ServerEntry.h"

#include <gtest/gtest.h>

namespace {

// Runs typed server texts through ReadServerEntry and checks the four parts of the result
// together: the kind, the refusal, its detail, and the fields with their parsed servers. A table
// covers the choice between kinds, and a second test looks inside an agreement, where order and
// ports matter. The reader is called afresh for each text, so cases share no state and their order
// is free.
struct EntryCase {
    const char* text;
    TEntryKind kind;
    TEntryRefusal refusal;
    const char* detail;
};

TEST(ServerEntryTest, EachTextIsOneServerAnAgreementOrRefused)
{
    using K = TEntryKind;
    using R = TEntryRefusal;
    const EntryCase cases[] = {
        {"pool.ntp.org", K::Single, R::None, ""},
        {"nts://time.cloudflare.com", K::Single, R::None, ""},
        {" pool.ntp.org ", K::Single, R::None, ""},  // as typed, spaces and all
        {"nts://a.example:4460", K::Single, R::None, ""},
        {"", K::Single, R::None, ""},
        {"nts://a.example nts://b.example", K::Agreement, R::None, ""},
        {"  nts://a.example\tnts://b.example  nts://[::1]:4461 ", K::Agreement, R::None, ""},
        {"nts://a nts://b nts://c nts://d", K::Agreement, R::None, ""},
        {"nts://a nts://b nts://c nts://d nts://e", K::Refused, R::TooMany, "5"},
        {"nts://a.example pool.ntp.org", K::Refused, R::Mixed, ""},
        {"pool.ntp.org nts://a.example", K::Refused, R::Mixed, ""},
        {"pool.ntp.org time.example", K::Refused, R::SeveralPlain, ""},
        {"nts://a.example nts://A.Example", K::Refused, R::Repeated, "nts://A.Example"},
        {"nts://a.example nts://a.example:4460", K::Refused, R::Repeated, "nts://a.example:4460"},
        {"nts://a.example:4461 nts://a.example", K::Agreement, R::None, ""},  // two ports, two servers
        {"nts://a.example nts://b.example:0", K::Refused, R::BadAddress, "nts://b.example:0"},
        {"nts://a.example nts://", K::Refused, R::BadAddress, "nts://"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TServerEntry entry = ReadServerEntry(QString::fromUtf8(c.text));
        EXPECT_EQ(entry.Kind, c.kind);
        EXPECT_EQ(entry.Refusal, c.refusal);
        // The detail is the count for TooMany ("5"), the offending field as typed for Repeated and
        // BadAddress, and empty otherwise.
        EXPECT_EQ(entry.Detail, QString::fromUtf8(c.detail));
        // A single entry keeps the whole text as its one field, untrimmed, so an empty text gives
        // a list holding one empty string, not an empty list.
        if (c.kind == K::Single) {
            EXPECT_EQ(entry.Fields, QStringList{QString::fromUtf8(c.text)});
        }
        // A refusal leaves no servers behind, even when the fields before the bad one parsed well.
        EXPECT_EQ(entry.Servers.size(), c.kind == K::Agreement ? entry.Fields.size() : 0u);
    }
}

TEST(ServerEntryTest, AnAgreementKeepsEachServersAddressInOrder)
{
    const TServerEntry entry = ReadServerEntry(QStringLiteral("nts://b.example:4461 nts://[::1] nts://a.example"));
    ASSERT_EQ(entry.Kind, TEntryKind::Agreement);
    EXPECT_EQ(entry.Fields, (QStringList{"nts://b.example:4461", "nts://[::1]", "nts://a.example"}));
    // Fields keep the typed form, but the parsed host loses its IPv6 brackets, and a missing port
    // becomes 4460.
    EXPECT_EQ(entry.Servers, (std::vector<TNtsServerAddress>{{"b.example", 4461}, {"::1", 4460}, {"a.example", 4460}}));
}

}  // namespace
