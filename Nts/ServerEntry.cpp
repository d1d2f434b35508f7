/*
 * Splits the text into fields and accepts several only if every check passes: first the kinds of
 * server and their number, then each address in turn. The first failure ends the reading through
 * Refused, which sets kind, reason and detail together.
 */
#include "Nts/ServerEntry.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

TServerEntry Refused(TServerEntry entry, TEntryRefusal refusal, const QString& detail = {})
{
    entry.Kind = TEntryKind::Refused;
    entry.Refusal = refusal;
    entry.Detail = detail;
    // Drops the addresses read before the field that failed.
    entry.Servers.clear();
    return entry;
}

// One server, whatever the case of its name: a name's case never makes it another server.
bool SameServer(const TNtsServerAddress& a, const TNtsServerAddress& b)
{
    return a.Port == b.Port && a.Host.compare(b.Host, Qt::CaseInsensitive) == 0;
}

}  // namespace

TServerEntry ReadServerEntry(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[ \\t]+"));
    TServerEntry entry;
    entry.Fields = text.split(separators, Qt::SkipEmptyParts);
    if (entry.Fields.size() <= 1) {
        // Blank text, which has no fields, comes here too. The typed text replaces the split one,
        // so its outer spaces stay.
        entry.Fields = QStringList{text};
        return entry;
    }
    const auto nts = std::count_if(entry.Fields.begin(), entry.Fields.end(), IsNtsServer);
    if (nts == 0)
        return Refused(entry, TEntryRefusal::SeveralPlain);
    if (nts < entry.Fields.size())
        return Refused(entry, TEntryRefusal::Mixed);
    if (entry.Fields.size() > MaxAgreementServers)
        return Refused(entry, TEntryRefusal::TooMany, QString::number(entry.Fields.size()));
    for (const QString& field : entry.Fields) {
        const std::optional<TNtsServerAddress> address = ParseNtsServer(field);
        if (!address)
            return Refused(entry, TEntryRefusal::BadAddress, field);
        const auto same = [&](const TNtsServerAddress& kept) { return SameServer(kept, *address); };
        if (std::any_of(entry.Servers.begin(), entry.Servers.end(), same))
            return Refused(entry, TEntryRefusal::Repeated, field);
        entry.Servers.push_back(*address);
    }
    entry.Kind = TEntryKind::Agreement;
    return entry;
}
