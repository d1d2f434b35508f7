#include "Platform/System/WholeNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The cases where a hand-made rounding goes wrong: halves, the double just below a half (adding 0.5
// to it rounds up), negatives, whole numbers, values past 2^52 where every double is whole, and the
// milliseconds of the range's ends.
TEST(WholeNumberTest, RoundsAsTheMathsLibraryDoes)
{
    const double belowHalf = std::nextafter(0.5, 0.0);
    const double values[] = {0.0, -0.0, 0.25, 0.5, belowHalf, 1.5, 2.5, 2.4999999999999996, -0.5, -belowHalf,
                             -1.5, -2.5, -0.75, 7.0, -7.0, 1e-300, -1e-300, 4503599627370495.5,
                             4503599627370497.0, -4503599627370497.0, 9007199254740993.0, 253402300800000.0,
                             -59011459200000.0, 8.0e18, -8.0e18, 21600000.4999999, -21600000.5000001};
    for (const double x : values) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << x);
        EXPECT_EQ(FloorToInt64(x), static_cast<std::int64_t>(std::floor(x)));
        EXPECT_EQ(RoundToInt64(x), std::llround(x));
    }
}

TEST(WholeNumberTest, AgreesOnAThousandEvenlySpreadFractions)
{
    for (int i = -1000; i <= 1000; ++i) {
        const double x = 86400000.0 * (i / 1000.0) + i / 997.0;
        ASSERT_EQ(FloorToInt64(x), static_cast<std::int64_t>(std::floor(x))) << x;
        ASSERT_EQ(RoundToInt64(x), std::llround(x)) << x;
    }
}

}  // namespace
