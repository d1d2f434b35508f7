#include "Platform/Controls/Form.h"

#include <utility>

#include <gtest/gtest.h>

namespace {

TEST(ScreenSnapTest, EachEdgeWithinTheBufferLandsOnTheWorkAreasEdge)
{
    const QRect area(0, 0, 800, 600);
    const QSize size(100, 50);
    const std::pair<QPoint, QPoint> cases[] = {
        {{5, 5}, {0, 0}},          {{9, 9}, {0, 0}},       {{10, 10}, {10, 10}},    {{15, 15}, {15, 15}},
        {{-7, 300}, {0, 300}},      // a little off the screen counts too
        {{695, 545}, {700, 550}},   // the right and bottom edges
        {{300, 541}, {300, 550}},   {{300, 540}, {300, 540}},
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(testing::Message() << from.x() << "," << from.y());
        EXPECT_EQ(SnapToWorkArea(QRect(from, size), area, 10), to);
    }
}

}  // namespace
