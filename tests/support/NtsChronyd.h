// A real chronyd serving NTS on 127.0.0.1 or the placement's address (the key exchange on port
// 4460, time on 123), with a certificate from the test's own authority (NtsTestAuthority).
#pragma once

#include "ChronydServer.h"
#include "NtsTestAuthority.h"
#include "Platform/Net/IdUDPBase.h"

#include <QString>

#include <memory>

class NtsChronyd {
public:
    // `ntpServer`: the time server the key exchange names (chrony's ntsntpserver); empty for none.
    explicit NtsChronyd(const NtsCertificate& certificate = {}, const QString& ntpServer = {},
                        const ChronydPlacement& placement = {});
    ~NtsChronyd();
    NtsChronyd(const NtsChronyd&) = delete;
    NtsChronyd& operator=(const NtsChronyd&) = delete;

    // One request to chronyd's time port from a socket of its own, and its reply (empty when none
    // came within a second): for a peer in between that forwards, changes or withholds.
    static TIdBytes Forward(const TIdBytes& request);

    bool Ready() const { return authority_.Ready() && server_ && server_->Ready() && problem_.isEmpty(); }
    QString Problem() const
    {
        if (!authority_.Ready())
            return authority_.Problem();
        return server_ && !server_->Ready() ? server_->Problem() : problem_;
    }

    static constexpr const char* SystemBundle = NtsTestAuthority::SystemBundle;
    const NtsTestAuthority& Authority() const { return authority_; }

private:
    bool KeyExchangeAgrees() const;

    NtsTestAuthority authority_;
    QString problem_;
    std::unique_ptr<ChronydServer> server_;
    QString address_;
    int keyExchangePort_;
};
