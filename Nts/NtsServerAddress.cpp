#include "Nts/NtsServerAddress.h"

#include "Nts/NtsKeRecords.h"

#include <algorithm>

namespace {

const QString Scheme = QStringLiteral("nts://");

std::optional<int> PortOf(const QString& text)
{
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text) {
        // toInt alone would also accept a sign, as in "+123".
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int port = text.toInt();
    return port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

}  // namespace

bool IsHostText(std::string_view host, bool mayBeIpv6)
{
    if (host.empty() || host.size() > 255)
        return false;
    return std::all_of(host.begin(), host.end(), [mayBeIpv6](char c) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        return plain || (mayBeIpv6 && (c == ':' || c == '%'));
    });
}

bool IsNtsServer(const QString& entry)
{
    return entry.startsWith(Scheme, Qt::CaseInsensitive);
}

std::optional<TNtsServerAddress> ParseNtsServer(const QString& entry)
{
    if (!IsNtsServer(entry))
        return std::nullopt;
    const QString rest = entry.mid(Scheme.size());
    TNtsServerAddress address{.Host = {}, .Port = NtsKe::DefaultPort};
    QString after;
    const bool bracketed = rest.startsWith(u'[');
    if (bracketed) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        address.Host = rest.mid(1, close - 1);
        after = rest.mid(close + 1);
    } else {
        // An IPv6 address without brackets is cut here too: "2001:db8::1" gives the host "2001"
        // and the port text "db8::1", which PortOf refuses.
        const qsizetype colon = rest.indexOf(u':');
        address.Host = colon < 0 ? rest : rest.left(colon);
        after = colon < 0 ? QString() : rest.mid(colon);
    }
    if (!IsHostText(address.Host.toStdString(), bracketed))
        return std::nullopt;
    if (!after.isEmpty()) {
        if (!after.startsWith(u':'))
            return std::nullopt;
        const std::optional<int> port = PortOf(after.mid(1));
        if (!port)
            return std::nullopt;
        address.Port = *port;
    }
    return address;
}
