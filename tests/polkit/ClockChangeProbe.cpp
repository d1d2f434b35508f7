// The program's own way to the clock, as one caller of the real-polkit test runs it: asks for the
// clock to be stepped by a millisecond through the real clock library (StepClock, as a
// synchronisation does; a step of zero the time service grants without asking polkit), a tick's
// way or a click's, and prints the refusal the program would show and the service's words for it. It runs
// only inside a namespace of its own, where the kernel refuses the change whoever authorises it.
//   ClockChangeProbe tick|click
#include "TestNamespace.h"
#include "Platform/System/ClockSeam.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

const char* NameOf(TClockRefusal refusal)
{
    switch (refusal) {
    case TClockRefusal::None: return "None";
    case TClockRefusal::InvalidTime: return "InvalidTime";
    case TClockRefusal::TimeOutOfRange: return "TimeOutOfRange";
    case TClockRefusal::ClockUnreadable: return "ClockUnreadable";
    case TClockRefusal::ZoneUnreadable: return "ZoneUnreadable";
    case TClockRefusal::NoRight: return "NoRight";
    case TClockRefusal::NotAuthorised: return "NotAuthorised";
    case TClockRefusal::AuthorisationTimedOut: return "AuthorisationTimedOut";
    case TClockRefusal::AutomaticSyncOn: return "AutomaticSyncOn";
    case TClockRefusal::NoTimeService: return "NoTimeService";
    case TClockRefusal::TimeServiceTimedOut: return "TimeServiceTimedOut";
    case TClockRefusal::TimeServiceError: return "TimeServiceError";
    case TClockRefusal::SystemError: return "SystemError";
    }
    return "?";
}

}  // namespace

int main(int argc, char* argv[])
{
    RequireTestNamespace(argv[0]);
    if (argc != 2 || (std::strcmp(argv[1], "tick") != 0 && std::strcmp(argv[1], "click") != 0)) {
        std::fprintf(stderr, "usage: %s tick|click\n", argv[0]);
        return 2;
    }
    const TClockChangeResult result = StepClock(std::chrono::milliseconds{1}, {.MayAsk = std::strcmp(argv[1], "click") == 0});
    std::printf("%s %s\n", NameOf(result.Refusal), result.Detail.toUtf8().constData());
    return 0;
}
