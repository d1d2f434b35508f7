// The real clock. It runs only inside the wrapper's unprivileged namespace, where the kernel
// refuses the change. It asks to set the clock to its own present reading, so that even
// a wrongly granted change would move nothing.
#include "Platform/System/LastError.h"
#include "Platform/System/LocalTime.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(RealClockTest, TheKernelRefusesTheChangeInsideTheNamespace)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    ASSERT_TRUE(IsValidSystemTime(now));
    SetLastError(0);
    EXPECT_EQ(SetLocalTime(&now), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EPERM));
}

TEST(RealClockTest, AnInvalidRecordIsRefusedBeforeTheKernelIsAsked)
{
    const SYSTEMTIME february30{2024, 2, 0, 30, 12, 0, 0, 0};
    EXPECT_EQ(SetLocalTime(&february30), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
}

}  // namespace
