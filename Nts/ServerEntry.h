// What the server box's text asks for: one server, as it always has (the text as typed, a plain
// host or an nts:// address), or two to four nts:// servers separated by spaces, asked together so
// that no single operator decides the time. Refused: several plain servers or a mix of both (a
// plain server's time cannot take part in an authenticated agreement), more than four (more
// than the program asks at once), and one server named twice (it would count twice).
#pragma once

#include "Nts/NtsServerAddress.h"

#include <QString>
#include <QStringList>

#include <vector>

enum class TEntryKind {
    Single,     // one server: the whole text, untrimmed, names it
    Agreement,  // two to four nts:// servers, asked together
    Refused,    // several servers that cannot be asked together
};

enum class TEntryRefusal {
    None,
    Mixed,         // plain and nts:// servers together
    SeveralPlain,  // several plain servers
    BadAddress,    // an nts:// server that names no host and port (Detail: which)
    TooMany,       // more than MaxAgreementServers
    Repeated,      // one server twice (Detail: which)
};

inline constexpr int MaxAgreementServers = 4;

struct TServerEntry {
    TEntryKind Kind = TEntryKind::Single;
    TEntryRefusal Refusal = TEntryRefusal::None;
    QStringList Fields;                      // the servers as written, in the entry's order
    std::vector<TNtsServerAddress> Servers;  // for an agreement, the address of each field
    QString Detail;                          // the field a refusal is about; for TooMany, how many there are
};

// Splits the text on spaces (and tabs); one field is a single server, named by the text as typed.
TServerEntry ReadServerEntry(const QString& text);
