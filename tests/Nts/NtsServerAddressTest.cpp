// Which server box entries name an NTS server, and the host and port each names.
#include "Nts/NtsServerAddress.h"

#include <gtest/gtest.h>

namespace {

// Runs each entry through ParseNtsServer, which must give exactly the host and port or nothing at
// all, and then checks IsNtsServer, which looks only at how the entry begins. The scheme matches
// in any letter case, while the host keeps the case it was typed in. IPv6 addresses need brackets,
// which are not part of the host.
struct AddressCase {
    const char* entry;
    std::optional<TNtsServerAddress> address;
};

TEST(NtsServerAddressTest, EachEntryNamesItsHostAndPortOrNone)
{
    // Entries without a port expect 4460, the port registered for the NTS key exchange.
    const auto at = [](const char* host, int port) { return std::optional<TNtsServerAddress>({host, port}); };
    const AddressCase cases[] = {
        {"nts://time.cloudflare.com", at("time.cloudflare.com", 4460)},
        {"NTS://Time.Example", at("Time.Example", 4460)},
        {"nts://time.example:4461", at("time.example", 4461)},
        {"nts://127.0.0.1:1", at("127.0.0.1", 1)},
        {"nts://[::1]", at("::1", 4460)},
        {"nts://[::1]:65535", at("::1", 65535)},
        {"nts://[fe80::1%eth0]:4460", at("fe80::1%eth0", 4460)},
        {"nts://", std::nullopt},
        {"nts://:4460", std::nullopt},
        {"nts://time.example:", std::nullopt},
        {"nts://time.example:0", std::nullopt},
        {"nts://time.example:65536", std::nullopt},
        {"nts://time.example:44a", std::nullopt},
        {"nts://time.example:+4460", std::nullopt},
        {"nts://::1", std::nullopt},
        {"nts://[::1", std::nullopt},
        {"nts://[]", std::nullopt},
        {"nts://[::1]x", std::nullopt},
        {"nts://time.example/path", std::nullopt},
        {"nts://user@time.example", std::nullopt},
        {"nts:// time.example", std::nullopt},
        {"nts://time example", std::nullopt},
        {"pool.ntp.org", std::nullopt},
        {"ntp://time.example", std::nullopt},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(ParseNtsServer(QString::fromUtf8(c.entry)), c.address);
    }
    // True although the same entry parses to nothing: it can then be reported as a bad address
    // instead of being asked as a plain NTP server.
    EXPECT_TRUE(IsNtsServer(QStringLiteral("nts://")));
    EXPECT_TRUE(IsNtsServer(QStringLiteral("Nts://x")));
    EXPECT_FALSE(IsNtsServer(QStringLiteral(" nts://x"))) << "a plain entry, as typed";
    EXPECT_FALSE(IsNtsServer(QStringLiteral("time.nts")));
}

}  // namespace
