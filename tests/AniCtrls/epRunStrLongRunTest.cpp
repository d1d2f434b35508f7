// The running text over a hundred thousand ticks, in every combination of caption, width and step.
#include "RunStrFixture.h"

namespace {

// Walks all 48 combinations at 2084 ticks each, 100,032 in all, checking after each tick that X
// lies between minus the text's width and the control's width.
TEST_F(RunStrTest, AHundredThousandTicksStayInBounds)
{
    const QString captions[] = {"", "a", QString::fromUtf8("欢迎使用 Internet时间同步程序  版本：1.0  示例工作室")};
    const int widths[] = {1, 7, 50, 400};
    const int steps[] = {1, 3, 100, 255};
    int ticks = 0;
    for (const QString& caption : captions)
        for (const int width : widths)
            for (const int step : steps) {
                text->SetCaption(caption);
                text->resize(width, 25);
                text->SetStep(step);
                text->ApplyActive(true);
                const int textWidth = text->TextWidth();
                for (int i = 0; i < 2084; ++i, ++ticks) {
                    text->Tick();
                    ASSERT_GE(text->X(), -textWidth) << caption.size() << " " << width << " " << step;
                    ASSERT_LE(text->X(), width);
                }
                // Stopping lets the next combination begin at its own right edge: writing true to
                // a control that is still running would leave X where it is.
                text->ApplyActive(false);
            }
    EXPECT_GE(ticks, 100'000);
}

}  // namespace
