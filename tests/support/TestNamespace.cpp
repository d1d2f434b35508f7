#include "TestNamespace.h"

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
