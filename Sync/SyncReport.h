// What one synchronisation ended in, as facts: enough to tell the user what happened and what to
// do about it. The window renders them as its status line, its tooltip and, once per change of
// cause, a line on standard error.
#pragma once

#include "Platform/System/DateTime.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSync)

// In a namespace of its own so that the meta-object system knows the causes by name (for the log).
namespace SyncCauses {
Q_NAMESPACE

enum class TSyncCause {
    None,              // nothing has run yet
    Synchronised,      // the clock was set from the server
    HostNotFound,      // the server's name was not found
    LookupTimedOut,    // no name server answered in time
    NetworkError,      // the request could not be sent or the reply received
    NoReply,           // nothing answered within the time-out
    ReplyTooShort,     // the reply was shorter than an SNTP message
    ReplyTooLong,      // the reply was longer than an SNTP message
    LeapAlarm,         // the server says its own clock is not synchronised
    KissOfDeath,       // stratum 0: the server gives no time, maybe with a kiss code
    ServerSaysStop,    // kiss code DENY or RSTR: the timer asks this server no more
    ServerSaysSlowDown, // kiss code RATE: the timer waits its longest before asking again
    StratumTooHigh,    // stratum above 15
    NoTransmitTime,    // the reply carries no time
    ZoneUnreadable,    // this machine's time zone could not be read
    ClockUnreadable,   // this machine's clock could not be read
    TimeOutOfRange,    // the server's time is one the clock cannot hold (before 1970)
    StepTooLarge,      // a tick would step the clock from an unauthenticated time by more than the bound
    TimeBeforeRelease, // the server's time lies before this program's release: it is wrong
    BadServerAddress,  // an nts:// entry that names no host and port (Detail: which, of several)
    MixedEntry,        // an entry of several servers, plain and nts:// together
    SeveralPlainServers, // an entry of several plain servers
    TooManyServers,    // an entry of more than four servers
    RepeatedServer,    // an entry that names one server twice (Detail: which)
    NoAgreement,       // of several servers, no majority agreed on the time (Answered, Agreed say how many)
    AgreementTied,     // of several servers, two different sets of the same size agreed
    NtsKeyExchangeFailed,     // the NTS key exchange was refused, not answered in time, or broken
    NtsCertificateRejected,   // the NTS server's certificate is not trusted, names another host, or expired before this program's release
    NtsCertificateExpired,    // by this clock, the NTS server's certificate has expired
    NtsNoCommonAlgorithm,     // no TLS 1.3, NTS protocol or algorithm in common
    NtsAuthenticationFailed,  // the reply's authenticator failed
    NtsCookieRefused,         // the server refused the cookie (NTSN)
    NtsOutsideCertificate,    // the server's authenticated time lies outside a certificate's validity
    ImpossibleTimes,          // the exchange's four timestamps cannot be of one exchange
    ErrorBoundTooLarge,       // the time's error bound exceeds 1 s
    AutomaticSyncOn,   // the system's own time synchronisation owns the clock
    NoRight,           // no right to set the clock
    NotAuthorised,     // asked, the administrator did not authorise it
    AuthorisationTimedOut,  // asked, nobody answered the password prompt in time
    NoTimeService,     // no time service on the system bus
    TimeServiceTimedOut,  // the time service did not answer within our wait
    TimeServiceError,  // the time service failed in another way
    ClockError,        // the system refused the change for another reason
    UnexpectedError,   // anything else that went wrong
};
Q_ENUM_NS(TSyncCause)

}  // namespace SyncCauses
using SyncCauses::TSyncCause;

// One server's part in a synchronisation that asked several.
struct TServerVoice {
    QString Entry;                        // the server, as written in the entry
    TSyncCause Cause = TSyncCause::None;  // why it gave no time; None when it gave one
    QString Detail;
    TDateTime ServerTime = 0;             // its time, local, where it gave one (even outside its certificate)
    double OffsetSeconds = 0;             // θ: its clock minus this one, when it gave a time
    double BoundSeconds = 0;              // λ: the bound on θ's error
    bool Agreed = false;                  // among those whose agreed time the clock was set by (or would be)
};

struct TSyncReport {
    TSyncCause Cause = TSyncCause::None;
    QString Entry;             // the server box's entry that was asked, as typed
    QString Server;            // the host of the server that answered (or was asked last); empty before any;
                               // of several, the one whose certificate the agreed time lies outside
    TDateTime ServerTime = 0;  // the server's time in local time, when it gave one
    double StepSeconds = 0;    // the server's time minus this clock's, just before setting
    double BoundSeconds = 0;   // the error bound of that time (NTS: the root distance); 0 for none known
    TDateTime SyncedAt = 0;    // when the clock was set; 0 when it was not
    TDateTime NextSyncAt = 0;  // when the next one is due, read from the set clock; 0 unless synchronised
    QString Detail;            // the system's or the service's text, a kiss code, a stratum, seconds waited
    // The time was authenticated with NTS under certificates valid at this clock's time, and this
    // clock was not last set in this run from a time that was not.
    bool Authenticated = false;
    // An entry of several servers: how many were asked, gave a time and agreed on one (the largest
    // set that did, whether it was enough or not), and each one's part. Asked is 0 for one server.
    int Asked = 0;
    int Answered = 0;
    int Agreed = 0;
    std::vector<TServerVoice> Voices;

    bool Synchronised() const { return Cause == TSyncCause::Synchronised; }
};

// The cause's name in the code, for the log.
const char* SyncCauseName(TSyncCause cause);
