// A running-text control the tests can tick by hand and read, on a blue form of its own.
#pragma once

#include "AniCtrls/epRunStr.h"
#include "Platform/Controls/Form.h"
#include "Platform/Graphics/Bitmap.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

inline const QColor Background(0, 0, 255);
inline const QColor TextColour(255, 255, 0);

class ProbeRunStr : public TepRunStr {
public:
    using TepRunStr::TepRunStr;
    void Tick() { TimerTick(nullptr); }
    int X() const { return TextX; }
    int TextWidth() const { return QFontMetrics(font()).horizontalAdvance(Caption()); }
    QImage frame;
    int frames = 0;

protected:
    void DrawContent() override
    {
        TepRunStr::DrawContent();
        frame = Buffer->Image().copy();
        ++frames;
    }
};

// The columns where text was drawn in the last frame, as [first, last], or empty.
inline std::optional<std::pair<int, int>> TextColumns(const QImage& frame)
{
    std::optional<std::pair<int, int>> columns;
    for (int x = 0; x < frame.width(); ++x)
        for (int y = 0; y < frame.height(); ++y)
            if (frame.pixelColor(x, y) != Background) {
                columns = columns ? std::make_pair(columns->first, x) : std::make_pair(x, x);
                break;
            }
    return columns;
}

class RunStrTest : public testing::Test {
protected:
    void SetUp() override
    {
        form.resize(420, 100);
        form.SetColor(Background);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        text = new ProbeRunStr(&form);
        text->SetFontColor(TextColour);
        text->SetFontHeight(-19);
        text->SetCaption("Hello, world");
        text->OnStart = [this](QObject* sender) { starts.push_back(sender); };
        text->OnStop = [this](QObject* sender) { stops.push_back(sender); };
        text->show();
    }

    // Declared first, so that they outlive the form, whose control reports its stop when freed.
    std::vector<QObject*> starts;
    std::vector<QObject*> stops;
    TForm form;
    ProbeRunStr* text = nullptr;
};
