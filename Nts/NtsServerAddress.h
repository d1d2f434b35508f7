// A server box entry that names an NTS server: "nts://HOST" or "nts://HOST:PORT", PORT being the
// key exchange's (4460 when none is given), an IPv6 address in brackets. Such an entry is
// synchronised with NTS only: falling back to plain SNTP would let whoever blocks the key exchange
// choose the unauthenticated way.
#pragma once

#include <QString>

#include <optional>
#include <string_view>

struct TNtsServerAddress {
    QString Host;  // a name or an address, without brackets
    int Port = 0;
    bool operator==(const TNtsServerAddress&) const = default;
};

// Whether `host` may be handed to the resolver as a server's name or address: 1 to 255 letters,
// digits, dots and hyphens (an IDN in its ASCII form), and for an IPv6 address its colons and the
// percent sign of its zone. Nothing that could be read as another part of an entry or a command.
bool IsHostText(std::string_view host, bool mayBeIpv6);

// True when the entry starts with "nts://", in any case.
bool IsNtsServer(const QString& entry);

// The host and key-exchange port of an NTS entry; nullopt when it names none: no host, a port that
// is not 1 to 65535, an unclosed bracket, or anything after the host and port.
std::optional<TNtsServerAddress> ParseNtsServer(const QString& entry);
