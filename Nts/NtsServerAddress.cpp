#include "Nts/NtsServerAddress.h"

#include "Nts/NtsKeRecords.h"

namespace {

const QString Scheme = QStringLiteral("nts://");

// Letters, digits, dots and hyphens (an IDN in its ASCII form), and in brackets the colons of an
// IPv6 address and the percent sign of its zone: nothing that could be read as another part.
bool IsHostText(const QString& host, bool bracketed)
{
    if (host.isEmpty() || host.size() > 255)
        return false;
    for (const QChar c : host) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
            || c == u'-';
        if (!plain && !(bracketed && (c == u':' || c == u'%')))
            return false;
    }
    return true;
}

std::optional<int> PortOf(const QString& text)
{
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int port = text.toInt();
    return port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

}  // namespace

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
        const qsizetype colon = rest.indexOf(u':');
        address.Host = colon < 0 ? rest : rest.left(colon);
        after = colon < 0 ? QString() : rest.mid(colon);
    }
    if (!IsHostText(address.Host, bracketed))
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
