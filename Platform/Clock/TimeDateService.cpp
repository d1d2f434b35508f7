#include "Platform/Clock/TimeDateService.h"

#include "Platform/System/AbortSignal.h"
#include "Platform/System/LastError.h"

#include <QString>

#include <systemd/sd-bus.h>


#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* Service = "org.freedesktop.timedate1";
constexpr const char* Path = "/org/freedesktop/timedate1";
constexpr const char* Interface = "org.freedesktop.timedate1";
constexpr const char* DefaultSystemBus = "unix:path=/run/dbus/system_bus_socket";

struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using TBus = std::unique_ptr<sd_bus, BusClose>;
using TMessage = std::unique_ptr<sd_bus_message, MessageUnref>;
using TSlot = std::unique_ptr<sd_bus_slot, SlotUnref>;

bool IsOneOf(const QString& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == QLatin1String(n); });
}

// Nothing on the bus owns the service or can start it: the system has none.
bool NamesAnAbsentService(const QString& errorName)
{
    return IsOneOf(errorName, {"org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner"})
        || errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
}

// The refusal an error the service (or the bus on its behalf) sent back stands for. `asked`: the
// call allowed a password prompt.
TClockRefusal RefusalOf(const QString& errorName, bool asked)
{
    if (errorName == QLatin1String("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"))
        return TClockRefusal::AutomaticSyncOn;
    if (IsOneOf(errorName, {"org.freedesktop.DBus.Error.AccessDenied",
                            "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"}))
        return asked ? TClockRefusal::NotAuthorised : TClockRefusal::NoRight;
    const bool timedOut = IsOneOf(errorName, {"org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.Timeout",
                                              "org.freedesktop.DBus.Error.TimedOut"});
    // Our wait outlasts the service's own for the authority: a time-out the service sends back
    // after a prompt is the prompt's. Without one, it is the bus's: the service could not be
    // started in its time.
    if (timedOut && asked)
        return TClockRefusal::AuthorisationTimedOut;
    if (timedOut || NamesAnAbsentService(errorName)
        || IsOneOf(errorName, {"org.freedesktop.DBus.Error.Disconnected", "org.freedesktop.DBus.Error.NoServer"}))
        return TClockRefusal::NoTimeService;
    return TClockRefusal::TimeServiceError;
}

TServiceResult Refuse(TClockRefusal refusal, const QString& detail, TServiceAnswer answer = TServiceAnswer::Refused)
{
    return {answer, {refusal, detail}};
}

QString SystemText(int error)
{
    return QString::fromStdString(SysErrorMessage(static_cast<DWORD>(error)));
}

enum class TWaitEnd { Done, TimedOut, Aborted, Broken };

// Runs the connection until `done()` holds, the deadline passes, `abort` (which may be none) is
// raised or the connection breaks (`error` then holds why). The wait is a poll of the
// connection's socket and the abort signal, bounded by the deadline and by the connection's own
// time-outs.
template <typename Done>
TWaitEnd Drive(sd_bus* bus, Clock::time_point deadline, const TAbortSignal* abort, Done done, int& error)
{
    for (;;) {
        int processed = 0;
        while ((processed = sd_bus_process(bus, nullptr)) > 0) {
        }
        if (processed < 0) {
            error = -processed;
            return TWaitEnd::Broken;
        }
        if (done())
            return TWaitEnd::Done;
        if (abort != nullptr && abort->Raised())
            return TWaitEnd::Aborted;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return TWaitEnd::TimedOut;

        const int events = sd_bus_get_events(bus);
        if (events < 0) {
            error = -events;
            return TWaitEnd::Broken;
        }
        // The connection's own time-out may come first.
        Clock::time_point until = deadline;
        std::uint64_t busDeadlineUs = 0;  // CLOCK_MONOTONIC, as steady_clock is here
        if (sd_bus_get_timeout(bus, &busDeadlineUs) >= 0 && busDeadlineUs != UINT64_MAX)
            until = std::min(until, Clock::time_point{std::chrono::microseconds{busDeadlineUs}});
        pollfd wait{sd_bus_get_fd(bus), static_cast<short>(events), 0};
        int ready = 0;
        try {
            ready = PollUntil({&wait, 1}, until, abort);
        } catch (const EAbort&) {
            return TWaitEnd::Aborted;
        }
        if (ready < 0) {
            error = errno;
            return TWaitEnd::Broken;
        }
    }
}

// The system bus as the environment names it now, connected and greeted, or why not. A
// connection of our own for each request, so that it follows DBUS_SYSTEM_BUS_ADDRESS and never
// outlives the request.
TBus ConnectToSystemBus(const TAbortSignal* abort, TServiceResult& failure)
{
    const char* named = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string address = named != nullptr && *named != '\0' ? named : DefaultSystemBus;
    sd_bus* raw = nullptr;
    if (int r = sd_bus_new(&raw); r < 0) {
        failure = Refuse(TClockRefusal::TimeServiceError, SystemText(-r));
        return {};
    }
    TBus bus(raw);
    sd_bus_set_address(bus.get(), address.c_str());
    sd_bus_set_bus_client(bus.get(), 1);
    // The connect does not block: a full listen queue fails it at once, and the authentication and
    // hello that follow are awaited below, against the bound.
    if (const int r = sd_bus_start(bus.get()); r < 0) {
        // No socket, or nobody listening on it: there is no system bus.
        const bool noBus = r == -ENOENT || r == -ECONNREFUSED;
        failure = Refuse(TClockRefusal::NoTimeService, QStringLiteral("%1: %2").arg(QString::fromStdString(address), SystemText(-r)),
                         noBus ? TServiceAnswer::Absent : TServiceAnswer::Refused);
        return {};
    }
    int error = 0;
    switch (Drive(bus.get(), Clock::now() + std::chrono::milliseconds(SystemBusTimeoutMs), abort,
                  [&] { return sd_bus_is_ready(bus.get()) > 0; }, error)) {
    case TWaitEnd::Done:
        return bus;
    case TWaitEnd::TimedOut:
        failure = Refuse(TClockRefusal::NoTimeService,
                         QStringLiteral("the system bus did not answer within %1 s").arg(SystemBusTimeoutMs / 1000));
        return {};
    case TWaitEnd::Aborted:
        failure = Refuse(TClockRefusal::TimeServiceError, QStringLiteral("aborted before the system bus answered"));
        return {};
    case TWaitEnd::Broken:
        break;
    }
    failure = Refuse(TClockRefusal::NoTimeService, QStringLiteral("the system bus: %1").arg(SystemText(error)));
    return {};
}

}  // namespace

TServiceResult SetTimeThroughService(std::chrono::nanoseconds offset, const TClockChangeOptions& options)
{
    TServiceResult failure;
    const TBus bus = ConnectToSystemBus(options.Abort, failure);
    if (!bus)
        return failure;

    const bool mayAsk = options.MayAsk;
    sd_bus_message* rawCall = nullptr;
    if (const int r = sd_bus_message_new_method_call(bus.get(), &rawCall, Service, Path, Interface, "SetTime"); r < 0)
        return Refuse(TClockRefusal::TimeServiceError, SystemText(-r));
    const TMessage call(rawCall);
    sd_bus_message_set_allow_interactive_authorization(call.get(), mayAsk ? 1 : 0);
    const std::int64_t offsetUs = std::chrono::duration_cast<std::chrono::microseconds>(offset).count();
    if (const int r = sd_bus_message_append(call.get(), "xbb", offsetUs, 1 /* relative */, mayAsk ? 1 : 0 /* interactive */); r < 0)
        return Refuse(TClockRefusal::TimeServiceError, SystemText(-r));

    // Our own deadline ends the wait; the connection's is a little later, so that any time-out
    // reply before ours came from the service.
    const int timeoutMs = mayAsk ? InteractiveTimeServiceTimeoutMs : TimeServiceTimeoutMs;
    TMessage reply;
    const auto keepReply = [](sd_bus_message* message, void* into, sd_bus_error*) {
        static_cast<TMessage*>(into)->reset(sd_bus_message_ref(message));
        return 0;
    };
    sd_bus_slot* rawSlot = nullptr;
    if (const int r = sd_bus_call_async(bus.get(), &rawSlot, call.get(), keepReply, &reply,
                                        static_cast<std::uint64_t>(timeoutMs + 1000) * 1000);
        r < 0)
        return Refuse(TClockRefusal::NoTimeService, SystemText(-r));
    const TSlot slot(rawSlot);

    int error = 0;
    switch (Drive(bus.get(), Clock::now() + std::chrono::milliseconds(timeoutMs), options.Abort,
                  [&] { return reply != nullptr; }, error)) {
    case TWaitEnd::Done:
        break;
    case TWaitEnd::TimedOut:
        // There is a service, and it did not answer: the detail is how long we waited, in seconds.
        return Refuse(TClockRefusal::TimeServiceTimedOut, QString::number(timeoutMs / 1000));
    case TWaitEnd::Aborted:
        return Refuse(TClockRefusal::TimeServiceError, QStringLiteral("aborted before the service answered"));
    case TWaitEnd::Broken:
        return Refuse(TClockRefusal::NoTimeService, QStringLiteral("the system bus: %1").arg(SystemText(error)));
    }

    const sd_bus_error* answer = sd_bus_message_get_error(reply.get());
    if (answer == nullptr)
        return {TServiceAnswer::Set, {}};
    const QString name = QString::fromUtf8(answer->name);
    const QString detail = name + QStringLiteral(": ") + QString::fromUtf8(answer->message != nullptr ? answer->message : "");
    if (NamesAnAbsentService(name))
        return Refuse(TClockRefusal::NoTimeService, detail, TServiceAnswer::Absent);
    return Refuse(RefusalOf(name, mayAsk), detail);
}
