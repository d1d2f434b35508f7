// Frames of the running text at the About dialog's settings, next to the same frame painted with
// plain Qt. tools/bench.sh counts the instructions of each loop with callgrind (the loops are the
// functions DriveRunStrFrames and DrivePlainFrames), and measures the CPU share of the live text
// at 50 frames a second on an X display.
//
//   RunStrFrames runstr N | plain N | live SECONDS | plain-live SECONDS
#include "AniCtrls/epRunStr.h"
#include "BenchSupport.h"
#include "Platform/Controls/Application.h"
#include "Platform/Controls/Form.h"

#include <QPainter>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QString Welcome = QStringLiteral(
    "欢迎使用 Internet时间同步程序  版本：1.0  作者：张三  写于2003年11月25日    示例工作室");

QFont StripFont()
{
    QFont font(QStringLiteral("隶书"));
    font.setPixelSize(19);
    return font;
}

class DrivenRunStr : public TepRunStr {
public:
    using TepRunStr::TepRunStr;
    void Tick() { TimerTick(this); }
};

// What a frame costs at the least with plain Qt: a fresh image, the fill, the text, the copy.
class PlainStrip : public QWidget {
public:
    using QWidget::QWidget;
    int x = 400;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage frame(width(), height(), QImage::Format_RGB32);
        QPainter canvas(&frame);
        canvas.fillRect(frame.rect(), Qt::blue);
        canvas.setFont(font());
        canvas.setPen(Qt::yellow);
        const QFontMetrics metrics(canvas.font());
        canvas.drawText(x, height() / 2 - metrics.height() / 2 + metrics.ascent(), Welcome);
        canvas.end();
        QPainter(this).drawImage(0, 0, frame);
    }
};

__attribute__((noinline)) void DriveRunStrFrames(DrivenRunStr& strip, int frames)
{
    for (int i = 0; i < frames; ++i)
        strip.Tick();
}

__attribute__((noinline)) void DrivePlainFrames(PlainStrip& strip, int frames)
{
    for (int i = 0; i < frames; ++i) {
        strip.x = strip.x < -1200 ? 400 : strip.x - 1;
        strip.repaint();
    }
}

TForm* Dialog()
{
    auto* dialog = new TForm;
    dialog->resize(400, 169);
    dialog->SetColor(Qt::blue);
    return dialog;
}


}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s runstr N | plain N | live SECONDS\n", argv[0]);
        return 2;
    }
    const bool live = std::strncmp(argv[1], "live", 4) == 0 || std::strcmp(argv[1], "plain-live") == 0;
    if (!live)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    InstallFontSubstitutes();
    const int count = std::atoi(argv[2]);
    TForm* dialog = Dialog();

    if (std::strncmp(argv[1], "plain", 5) == 0) {
        auto* strip = new PlainStrip(dialog);
        strip->setGeometry(0, 109, 400, 25);
        strip->setFont(StripFont());
        strip->setAttribute(Qt::WA_OpaquePaintEvent);
        dialog->show();
        if (live) {
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, strip, [strip] { DrivePlainFrames(*strip, 1); });
            ticks.start(20);
            std::printf("%.2f\n", CpuShareOver(count));
            return 0;
        }
        if (!QTest::qWaitForWindowExposed(dialog))
            return 1;
        DrivePlainFrames(*strip, 20);  // warm the font caches
        DrivePlainFrames(*strip, count);
        return 0;
    }

    auto* strip = new DrivenRunStr(dialog);
    strip->setGeometry(0, 109, 400, 25);
    strip->setFont(StripFont());
    strip->SetFontColor(Qt::yellow);
    strip->SetCaption(Welcome);
    strip->SetStep(1);
    strip->SetInterval(20);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return 1;
    if (!live) {
        DriveRunStrFrames(*strip, 20);
        DriveRunStrFrames(*strip, count);
        return 0;
    }
    strip->ApplyActive(true);
    std::printf("%.2f\n", CpuShareOver(count));
    return 0;
}
