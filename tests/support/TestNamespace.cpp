#include "TestNamespace.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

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

void RequireTestNamespace(const char* program)
{
    if (!InInitialUserNamespace())
        return;
    std::fprintf(stderr,
                 "%s: refusing to run outside an unprivileged namespace, where it could step this machine's "
                 "clock. Run it through ctest, tools/bench.sh or tests/support/netns-run.\n",
                 program);
    std::exit(2);
}
