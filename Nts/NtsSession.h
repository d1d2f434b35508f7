// What an NTS key exchange leaves for the time exchanges that follow it, and where the client keeps
// it between synchronisations: one session per server, in memory only, for an hour at most.
#pragma once

#include "Nts/CertificateValidity.h"
#include "Platform/Net/IdBytes.h"
#include "Nts/NtsPacket.h"
#include "Nts/NtsServerAddress.h"
#include "Platform/Net/IdPeer.h"

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The two directions' keys (inside their ciphers, whose state GnuTLS wipes when they go), the
// cookies, the time server, and the validity periods of the verified certificate path, which every
// time exchange judges against the clock of its own moment.
struct TNtsSession {
    std::unique_ptr<TNtsAead> ClientToServer;
    std::unique_ptr<TNtsAead> ServerToClient;
    std::vector<TIdBytes> Cookies;
    QString Host;    // the time server the key exchange named, or the key-exchange host
    int Port = 123;  // NTP's port, unless the key exchange named another
    // Where the key exchange named no time server: the address it connected to, with Port (RFC
    // 8915, 4.1.7), not the key-exchange host's name resolved again.
    std::optional<TIdPeer> Address;
    std::vector<TCertificateValidity> Periods;
    std::chrono::steady_clock::time_point Made;  // when its key exchange ended
};

// A session serves later synchronisations for an hour at most, and while a cookie is left.
inline constexpr std::chrono::minutes NtsSessionLifetime{60};
bool NtsSessionUsable(std::chrono::steady_clock::duration age, std::size_t cookies);

// The sessions kept, by the server whose key exchange made them. A session is taken out for an
// exchange and kept again only once the server has answered it: anything else (an NTSN, a forged or
// missing reply, dates that do not fit) leaves the next exchange a fresh key exchange. Several
// servers' exchanges, each on a thread of its own, may take and keep at once.
class TNtsSessionStore {
public:
    // The server's session, if one is kept and still usable; it leaves the store.
    std::optional<TNtsSession> Take(const TNtsServerAddress& server);
    void Keep(const TNtsServerAddress& server, TNtsSession session);

private:
    std::mutex mutex_;
    std::map<std::pair<QString, int>, TNtsSession> sessions_;
};
