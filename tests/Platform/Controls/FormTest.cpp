#include "Platform/Controls/Form.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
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

// While a form is built its font stands in for the application's, so that a line edit made then
// lays out its first text in the font it keeps; the application's own comes back at the first show,
// or once the event loop runs, and the form and its controls keep theirs.
TEST(FormFontTest, TheFormsFontStandsInForTheApplicationsOnlyWhileItIsBuilt)
{
    const QFont application = QApplication::font();
    QFont layout(QStringLiteral("MS Sans Serif"));
    layout.setPixelSize(application.pixelSize() == 11 ? 13 : 11);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "left to the event loop");
        TForm form;
        form.setFont(layout);
        EXPECT_EQ(QApplication::font(), layout) << "while the layout is applied";
        QLineEdit edit(&form);
        if (shown)
            form.show();
        else
            QTest::qWait(0);
        EXPECT_EQ(QApplication::font(), application);
        EXPECT_EQ(form.font(), layout);
        EXPECT_EQ(edit.font(), layout);
        form.setFont(QFont(QStringLiteral("Serif")));
        EXPECT_EQ(QApplication::font(), application) << "a later change is the form's alone";
    }
}

TEST(FormFontTest, TwoFormsBuiltAtOnceLeaveTheApplicationsFontAsItWas)
{
    const QFont application = QApplication::font();
    QFont first(QStringLiteral("MS Sans Serif"));
    first.setPixelSize(11);
    QFont second(QStringLiteral("Serif"));
    second.setPixelSize(15);
    auto a = std::make_unique<TForm>();
    a->setFont(first);
    TForm b;
    b.setFont(second);
    EXPECT_EQ(QApplication::font(), second);
    a.reset();  // the first one finishes first
    EXPECT_EQ(QApplication::font(), second) << "the second is still being built";
    QTest::qWait(0);
    EXPECT_EQ(QApplication::font(), application);
}

}  // namespace
