// NTPv4's offset, delay and error bound of one exchange, from its four timestamps and the server's
// clock fields.
#include "IdSNTP/ClockOffset.h"
#include "IdSNTP/NtpTimestamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

using std::chrono::nanoseconds;

// 2024-03-24 20:57:24 UTC; the cases give their timestamps as seconds after it.
const TUtcTime Base{std::chrono::seconds{1'711'313'844}};

TUtcTime At(double seconds)
{
    return Base + std::chrono::round<nanoseconds>(std::chrono::duration<double>(seconds));
}

double Seconds(nanoseconds value)
{
    return std::chrono::duration<double>(value).count();
}

constexpr double Unchecked = NAN;
constexpr std::uint32_t Ms16 = 0x0000'0400;   // 1/64 s in NTP's short format
constexpr std::uint32_t Ms8 = 0x0000'0200;    // 1/128 s
constexpr std::uint32_t TwoSeconds = 0x0002'0000;
// The least bound: MINDISP / 2, both precisions.
const double Least = 0.005 + 2 * std::ldexp(1.0, -20);

struct OffsetCase {
    const char* name;
    double t1, t2, t3, t4;
    TServerClock server;
    TOffsetRefusal refusal;
    double offset, delay, bound;
};

TEST(ClockOffsetTest, OffsetDelayAndBoundFromTheFourTimestamps)
{
    using enum TOffsetRefusal;
    const double ours = std::ldexp(1.0, -20);
    const OffsetCase cases[] = {
        {"symmetric, server 10 s ahead", 0, 10.050, 10.051, 0.101, {-20}, None, 10.0, 0.100, Unchecked},
        // The offset is off by half the difference of the two ways: 80 ms out, 20 ms back.
        {"asymmetric 80/20 ms", 0, 0.080, 0.080, 0.100, {-20}, None, 0.030, 0.100, Unchecked},
        {"zero: the delay is this clock's precision", 0, 0, 0, 0, {-20}, None, 0, ours, Least},
        {"a server behind by 5 s", 0, -4.990, -4.990, 0.020, {-20}, None, -5.0, 0.020, Unchecked},
        {"negative by less than the precisions: clamped", 0, 0.0100010, 0.0100015, 0.0000001, {-20}, None, 0.0100012, ours, Unchecked},
        {"negative by 1 ms: refused", 0, 0.010, 0.012, 0.001, {-20}, NegativeDelay, Unchecked, Unchecked, Unchecked},
        {"the server sent before it received", 0, 0.010, 0.009, 0.020, {-20}, ServerTimesReversed, Unchecked, Unchecked, Unchecked},
        // max(MINDISP, 0.1 + 1/64) / 2 + 1/128 + 2^-20 + 2^-20 + 15 ppm × 0.101 s
        {"the root distance", 0, 0.050, 0.051, 0.101, {-20, Ms16, Ms8}, None, 0, 0.100,
         0.115625 / 2 + 0.0078125 + 2 * ours + 15e-6 * 0.101},
        {"a coarse server clock (2^-6 s)", 0, 0, 0, 0, {-6}, None, 0, ours, 0.005 + 1.0 / 64 + ours},
        {"a root dispersion of 2 s: refused", 0, 0, 0, 0, {-20, 0, TwoSeconds}, BoundTooLarge, 0, ours, 2 + Least},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TOffsetEstimate estimate = EstimateOffset({At(c.t1), At(c.t2), At(c.t3), At(c.t4)}, c.server);
        EXPECT_EQ(estimate.Refusal, c.refusal);
        if (!std::isnan(c.offset)) {
            EXPECT_NEAR(Seconds(estimate.Value.Offset), c.offset, 2e-9);
        }
        if (!std::isnan(c.delay)) {
            EXPECT_NEAR(Seconds(estimate.Value.Delay), c.delay, 2e-9);
        }
        if (!std::isnan(c.bound)) {
            EXPECT_NEAR(Seconds(estimate.Value.Bound), c.bound, 2e-9);
        }
    }
}

// A clock at 1970 against a server in NTP's second era: 66 years, exactly, where 32-bit NTP
// differences would wrap.
TEST(ClockOffsetTest, TheOffsetSpansTheEraBoundary)
{
    const TUtcTime clock{};  // 1970-01-01 00:00:00
    const TUtcTime server = NtpToUtc({4, 0});  // 2036-02-07 06:28:20, the second era
    const TOffsetEstimate estimate
        = EstimateOffset({clock, server, server + std::chrono::milliseconds(1), clock + std::chrono::milliseconds(21)}, {-20});
    EXPECT_EQ(estimate.Refusal, TOffsetRefusal::None);
    EXPECT_EQ(estimate.Value.Offset, server - clock - std::chrono::milliseconds(10));
    EXPECT_EQ(estimate.Value.Delay, std::chrono::milliseconds(20));
    EXPECT_EQ(clock + std::chrono::milliseconds(21) + estimate.Value.Offset, server + std::chrono::milliseconds(11))
        << "the time set is the server's, half the round trip after it sent";
}

}  // namespace
