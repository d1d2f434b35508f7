#include "Platform/Clock/TimeDateService.h"

#include "Platform/System/AbortSignal.h"
#include "Platform/System/ClockChange.h"
#include "Platform/System/LastError.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QUuid>

#include <algorithm>
#include <initializer_list>
#include <optional>

#include <cerrno>

namespace {

const QString Service = QStringLiteral("org.freedesktop.timedate1");
const QString Path = QStringLiteral("/org/freedesktop/timedate1");
const QString Interface = QStringLiteral("org.freedesktop.timedate1");
const QString DefaultSystemBus = QStringLiteral("unix:path=/run/dbus/system_bus_socket");

// The system bus as the environment names it now. A connection of our own for each request, so
// that it follows DBUS_SYSTEM_BUS_ADDRESS and never outlives the request.
class SystemBus {
public:
    SystemBus() : name_(QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        const QString address = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS")
            ? qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS")
            : DefaultSystemBus;
        connection_ = QDBusConnection::connectToBus(address, name_);
    }
    ~SystemBus() { QDBusConnection::disconnectFromBus(name_); }
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    QDBusConnection& Connection() { return connection_; }

private:
    QString name_;
    QDBusConnection connection_{QString()};
};

bool IsOneOf(const QString& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == QLatin1String(n); });
}

// `asked`: the call allowed a password prompt. `fromService`: the error came from the service, not
// from our own connection's time-out.
TClockRefusal RefusalOf(const QString& errorName, bool asked, bool fromService)
{
    if (errorName == QLatin1String("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"))
        return TClockRefusal::AutomaticSyncOn;
    if (IsOneOf(errorName, {"org.freedesktop.DBus.Error.AccessDenied",
                            "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"}))
        return asked ? TClockRefusal::NotAuthorised : TClockRefusal::NoRight;
    const bool timedOut = IsOneOf(errorName, {"org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.Timeout",
                                              "org.freedesktop.DBus.Error.TimedOut"});
    // Our wait outlasts the service's own for the authority: a time-out the service sends back is
    // the prompt's, not a missing service.
    if (timedOut && asked && fromService)
        return TClockRefusal::AuthorisationTimedOut;
    if (timedOut
        || IsOneOf(errorName, {"org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
                               "org.freedesktop.DBus.Error.Disconnected", "org.freedesktop.DBus.Error.NoServer"})
        || errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return TClockRefusal::NoTimeService;
    return TClockRefusal::TimeServiceError;
}

DWORD ErrorCodeOf(TClockRefusal refusal)
{
    switch (refusal) {
    case TClockRefusal::NoRight:
    case TClockRefusal::NotAuthorised:
        return EPERM;
    case TClockRefusal::AuthorisationTimedOut:
        return ETIMEDOUT;
    case TClockRefusal::AutomaticSyncOn:
        return EBUSY;
    case TClockRefusal::NoTimeService:
        return ENOTCONN;
    default:
        return EIO;
    }
}

bool Refuse(TClockRefusal refusal, const QString& detail)
{
    SetLastError(ErrorCodeOf(refusal));
    SetLastClockChangeError(refusal, detail);
    return false;
}

// Waits for the service's answer or the thread's abort signal, whichever comes first. The loop is
// the calling thread's own: the program calls this on its synchronisation worker, never on the GUI
// thread, so nothing of the window's runs inside it.
QDBusMessage AwaitReply(QDBusPendingCall pending)
{
    const TAbortSignal* abort = ThreadAbortSignal();
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    std::optional<QSocketNotifier> aborted;
    if (abort != nullptr) {
        aborted.emplace(abort->Handle(), QSocketNotifier::Read);
        QObject::connect(&*aborted, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    if (!watcher.isFinished() && !(abort != nullptr && abort->Raised()))
        loop.exec();
    if (!watcher.isFinished())
        return {};
    return watcher.reply();
}

}  // namespace

bool SetTimeThroughService(const timespec& target)
{
    SystemBus bus;
    if (!bus.Connection().isConnected())
        return Refuse(TClockRefusal::NoTimeService, bus.Connection().lastError().message());

    const bool mayAsk = ClockChangeMayAsk();
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("SetTime"));
    call.setInteractiveAuthorizationAllowed(mayAsk);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const qint64 offsetUs = (static_cast<qint64>(target.tv_sec) - now.tv_sec) * 1'000'000
        + (static_cast<qint64>(target.tv_nsec) - now.tv_nsec) / 1000;
    call << offsetUs << true /* relative */ << mayAsk /* interactive */;

    const int timeoutMs = mayAsk ? InteractiveTimeServiceTimeoutMs : TimeServiceTimeoutMs;
    QElapsedTimer waited;
    waited.start();
    const QDBusMessage reply = AwaitReply(bus.Connection().asyncCall(call, timeoutMs));
    // Our own time-out cannot end the wait earlier than its bound; an error before it came from the
    // service. (The reply's sender cannot tell: Qt leaves it empty on some versions.)
    const bool fromService = !waited.hasExpired(timeoutMs);
    if (reply.type() == QDBusMessage::InvalidMessage)
        return Refuse(TClockRefusal::TimeServiceError, QStringLiteral("aborted before the service answered"));
    if (reply.type() == QDBusMessage::ReplyMessage) {
        SetLastError(0);
        SetLastClockChangeError(TClockRefusal::None);
        return true;
    }
    const QString name = reply.type() == QDBusMessage::ErrorMessage ? reply.errorName()
                                                                     : QStringLiteral("org.freedesktop.DBus.Error.NoReply");
    return Refuse(RefusalOf(name, mayAsk, fromService), name + QStringLiteral(": ") + reply.errorMessage());
}
