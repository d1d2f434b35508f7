#include "TestNamespace.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

// The initial user namespace maps every id to itself; the wrapper's maps only our own.
bool InInitialUserNamespace()
{
    std::ifstream map("/proc/self/uid_map");
    unsigned long long inside = 0;
    unsigned long long outside = 0;
    unsigned long long count = 0;
    map >> inside >> outside >> count;
    return !map || (inside == 0 && outside == 0 && count == 4294967295ULL);
}

namespace {
constinit bool standInClockLinked = false;
}

void MarkStandInClockLinked()
{
    standInClockLinked = true;
}

void RequireTestNamespace(const char* program)
{
    if (!InInitialUserNamespace())
        return;
    // The wrapper could make no namespace and found no way to the clock or a bus among the
    // program's imports; the program links the stand-in clock, not the real one.
    const char* bare = std::getenv("NETNS_RUN_BARE");
    if (standInClockLinked && bare != nullptr && std::string_view(bare) == "1")
        return;
    std::fprintf(stderr,
                 "%s: refusing to run outside an unprivileged namespace, where it could step this machine's "
                 "clock. Run it through ctest, tools/bench.sh or tests/support/netns-run.\n",
                 program);
    std::exit(2);
}
