#include "Sync/RunSync.h"

#include "Sync/ReleaseDate.h"
#include "Sync/SyncPeriods.h"
#include "IdSNTP/NtpTimestamp.h"
#include "Platform/Net/IdException.h"
#include "Platform/System/DateTime.h"
#include "Platform/System/Exception.h"
#include "Platform/System/LocalTime.h"

#include <cmath>
#include <exception>

namespace {

constexpr double SecondsPerDay = 86'400.0;

TSyncCause CauseOf(TSntpOutcome outcome)
{
    switch (outcome) {
    case TSntpOutcome::NoReply:
        return TSyncCause::NoReply;
    case TSntpOutcome::ShortReply:
        return TSyncCause::ReplyTooShort;
    case TSntpOutcome::LeapAlarm:
        return TSyncCause::LeapAlarm;
    case TSntpOutcome::KissOfDeath:
        return TSyncCause::KissOfDeath;
    case TSntpOutcome::StratumTooHigh:
        return TSyncCause::StratumTooHigh;
    case TSntpOutcome::NoTransmitTime:
        return TSyncCause::NoTransmitTime;
    case TSntpOutcome::None:
    case TSntpOutcome::Time:
        break;
    }
    return TSyncCause::UnexpectedError;
}

TSyncCause CauseOf(TClockRefusal refusal)
{
    switch (refusal) {
    case TClockRefusal::ZoneUnreadable:
        return TSyncCause::ZoneUnreadable;
    case TClockRefusal::ClockUnreadable:
        return TSyncCause::ClockUnreadable;
    case TClockRefusal::TimeOutOfRange:
        return TSyncCause::TimeOutOfRange;
    case TClockRefusal::NoRight:
        return TSyncCause::NoRight;
    case TClockRefusal::NotAuthorised:
        return TSyncCause::NotAuthorised;
    case TClockRefusal::AuthorisationTimedOut:
        return TSyncCause::AuthorisationTimedOut;
    case TClockRefusal::AutomaticSyncOn:
        return TSyncCause::AutomaticSyncOn;
    case TClockRefusal::NoTimeService:
        return TSyncCause::NoTimeService;
    case TClockRefusal::TimeServiceTimedOut:
        return TSyncCause::TimeServiceTimedOut;
    case TClockRefusal::TimeServiceError:
        return TSyncCause::TimeServiceError;
    case TClockRefusal::None:
    case TClockRefusal::InvalidTime:
    case TClockRefusal::SystemError:
        break;
    }
    return TSyncCause::ClockError;
}

TSyncCause CauseOfSocketError(int code)
{
    switch (code) {
    case Id_WSAHOST_NOT_FOUND:
    case Id_WSANO_DATA:
        return TSyncCause::HostNotFound;
    case Id_WSATRY_AGAIN:
        // The resolver's "try again": no name server answered within its time-outs.
        return TSyncCause::LookupTimedOut;
    case Id_WSAEMSGSIZE:
        return TSyncCause::ReplyTooLong;
    default:
        return TSyncCause::NetworkError;
    }
}

TSyncReport Failure(TSyncCause cause, const QString& detail = {})
{
    TSyncReport report;
    report.Cause = cause;
    report.Detail = detail;
    return report;
}

// An exchange that gave no time: `outcome` for the reply `reply`, after a wait of `waitMs`.
TSyncReport FailedExchange(TSntpOutcome outcome, const SntpPacket& reply, int waitMs)
{
    QString detail;
    if (outcome == TSntpOutcome::NoReply)
        detail = QString::number(waitMs / 1000.0);
    else if (outcome == TSntpOutcome::KissOfDeath) {
        const std::string code = KissCode(reply);
        switch (KissRequestOf(code)) {
        case TKissRequest::Stop:
            return Failure(TSyncCause::ServerSaysStop, QString::fromStdString(code));
        case TKissRequest::SlowDown:
            return Failure(TSyncCause::ServerSaysSlowDown, QString::fromStdString(code));
        case TKissRequest::None:
            detail = QString::fromStdString(code);
            break;
        }
    } else if (outcome == TSntpOutcome::StratumTooHigh)
        detail = QString::number(reply[SntpField::Stratum]);
    return Failure(CauseOf(outcome), detail);
}

TSyncReport FailedExchange(const TNtsClient& nts)
{
    const QString detail = QString::fromStdString(nts.Detail());
    switch (nts.LastOutcome()) {
    case TNtsOutcome::KeyExchangeFailed:
        return Failure(TSyncCause::NtsKeyExchangeFailed, detail);
    case TNtsOutcome::CertificateRejected:
        return Failure(TSyncCause::NtsCertificateRejected, detail);
    case TNtsOutcome::CertificateExpired:
        return Failure(TSyncCause::NtsCertificateExpired, detail);
    case TNtsOutcome::NoCommonAlgorithm:
        return Failure(TSyncCause::NtsNoCommonAlgorithm, detail);
    case TNtsOutcome::AuthenticationFailed:
        return Failure(TSyncCause::NtsAuthenticationFailed, detail);
    case TNtsOutcome::CookieRefused:
        return Failure(TSyncCause::NtsCookieRefused, detail);
    case TNtsOutcome::OutsideCertificate: {
        TSyncReport report = Failure(TSyncCause::NtsOutsideCertificate, detail);
        const TNtpTimestamp time = ReadTimestamp(nts.LastReply(), SntpField::TransmitTimestamp);
        report.ServerTime = NtpToLocalTime(time.Seconds, time.Fraction);
        return report;
    }
    case TNtsOutcome::Refused:
        return FailedExchange(nts.SntpOutcome(), nts.LastReply(), nts.ReplyWaitMs());
    case TNtsOutcome::None:
    case TNtsOutcome::Time:
        break;
    }
    return Failure(TSyncCause::UnexpectedError);
}

// The reply's time lies before the program's release, so it is wrong: no source may set it, however
// it was authenticated.
bool BeforeRelease(const SntpPacket& reply)
{
    return NtpToUnixSeconds(ReadTimestamp(reply, SntpField::TransmitTimestamp)) < ReleaseUnixSeconds();
}

TSyncReport TooEarly(TDateTime serverTime)
{
    TSyncReport report = Failure(TSyncCause::TimeBeforeRelease);
    report.ServerTime = serverTime;
    return report;
}

// Runs `exchange` (one synchronisation) and turns whatever it throws into the report's cause.
template <typename Exchange>
TSyncReport Guarded(Exchange exchange)
{
    try {
        return exchange();
    } catch (const EIdSocketError& error) {
        return Failure(CauseOfSocketError(error.LastError()), QString::fromStdString(error.Message()));
    } catch (const EIdTimeZoneError& error) {
        return Failure(TSyncCause::ZoneUnreadable, QString::fromStdString(error.Message()));
    } catch (const EClockError& error) {
        return Failure(TSyncCause::ClockUnreadable, QString::fromStdString(error.Message()));
    } catch (...) {
        return Failure(TSyncCause::UnexpectedError, QString::fromStdString(CurrentExceptionText()));
    }
}

}  // namespace

TSyncReport RunSync(TIdSNTP& sntp, const TClockChangeOptions& clock, TStepBound bound)
{
    TSyncReport report = Guarded([&] {
        const TDateTime serverTime = sntp.ServerTime();
        if (serverTime == 0)
            return FailedExchange(sntp.LastOutcome(), sntp.LastReply(), sntp.ReplyWaitMs());
        if (BeforeRelease(sntp.LastReply()))
            return TooEarly(serverTime);
        return SetClockFromServer(serverTime, clock, bound);
    });
    report.Server = sntp.Host();
    return report;
}

TSyncReport RunNtsSync(TNtsClient& nts, const TClockChangeOptions& clock, TStepBound bound, bool clockSetUnauthenticated)
{
    return Guarded([&] {
        const TDateTime serverTime = nts.ServerTime();
        if (serverTime == 0)
            return FailedExchange(nts);
        if (BeforeRelease(nts.LastReply()))
            return TooEarly(serverTime);
        const bool authenticated = nts.Authenticated() && !clockSetUnauthenticated;
        TSyncReport report = SetClockFromServer(serverTime, clock, authenticated ? TStepBound::None : bound);
        report.Authenticated = authenticated;
        return report;
    });
}

TSyncReport SetClockFromServer(TDateTime serverTime, const TClockChangeOptions& clock, TStepBound bound)
{
    TSyncReport report = Failure(TSyncCause::UnexpectedError);
    report.ServerTime = serverTime;
    try {
        report.StepSeconds = (serverTime - Now()) * SecondsPerDay;
        if (bound == TStepBound::Unattended && std::fabs(report.StepSeconds) > MaxUnattendedStepSeconds) {
            report.Cause = TSyncCause::StepTooLarge;
            return report;
        }
        const TClockChangeResult change = ChangeLocalTime(DateTimeToSystemTime(serverTime), clock);
        if (!change.Changed()) {
            report.Cause = CauseOf(change.Refusal);
            report.Detail = change.Detail;
            return report;
        }
        report.SyncedAt = Now();
        // The clock read again, as the due time has always been read: a week from now.
        report.NextSyncAt = Now() + SyncPeriodDays;
        report.Cause = TSyncCause::Synchronised;
    } catch (const EClockError& error) {
        // The clock may be set already; SyncedAt says so. The status line shows the failure.
        report.Cause = TSyncCause::ClockUnreadable;
        report.Detail = QString::fromStdString(error.Message());
    } catch (...) {
        report.Detail = QString::fromStdString(CurrentExceptionText());
    }
    return report;
}

