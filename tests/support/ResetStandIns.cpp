// Every test starts from the same stand-in clock and zone. Linked into the test programs that use
// the stand-ins, never into the ones that use the real clock.
#include "FakeClock.h"
#include "FakeTimeZone.h"

#include <gtest/gtest.h>

namespace {

struct ResetStandIns : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        FakeClock::Reset();
        FakeTimeZone::Reset();
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ResetStandIns);
    return true;
}();

}  // namespace
