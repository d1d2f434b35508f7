// The release date the tests link in place of the build's: 2020-01-01, before every date the
// tests use for a server's time, so that a fixed date of theirs is never refused as too early.
#include "Sync/ReleaseDate.h"

std::int64_t ReleaseUnixSeconds()
{
    return 1'577'836'800;
}
