// A key-exchange server of the test's own on 127.0.0.1:4460 (hostile-nts-ke.py, Python's ssl
// module) under the test's authority, which misbehaves as the test says: what an attacker's server
// could do to a client.
#pragma once

#include "NtsTestAuthority.h"

#include <QProcess>
#include <QString>

class ScriptedKeyExchange {
public:
    enum class Behaviour {
        Tls12Only,         // TLS 1.2 at most
        NoAlpn,            // no application protocol
        OtherAlpn,         // only http/1.1
        NoEnd,             // a response without End of Message, then silence
        ErrorRecord,       // an Error record (bad request)
        UnknownCritical,   // an unknown record marked critical
        NoCookie,          // agreement, and not one cookie
        Endless,           // records safe to ignore, each byte its own TLS record, without end
        ServerElsewhere,   // an agreed response that names ::1 as the time server
        ServerByName,      // an agreed response with one cookie that names time.test as the time server
    };

    explicit ScriptedKeyExchange(Behaviour behaviour);
    ~ScriptedKeyExchange();
    ScriptedKeyExchange(const ScriptedKeyExchange&) = delete;
    ScriptedKeyExchange& operator=(const ScriptedKeyExchange&) = delete;

    bool Ready() const { return ready_; }
    QString Problem() const { return authority_.Ready() ? problem_ : authority_.Problem(); }

    // How many endless streams have begun, one for each connection.
    int StreamsBegun();

private:
    NtsTestAuthority authority_;
    QProcess process_;
    QByteArray output_;
    bool ready_ = false;
    QString problem_;
};
