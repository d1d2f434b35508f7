// Draws the About dialog's banner and writes it as a 400 x 109 progressive JPEG (24-bit colour,
// 72 dpi): the program's title in large orange lettering with a shadow at the upper left, the
// studio's name in small light lettering at the lower right, over a pale blue-to-violet
// background of checks and waves, with a free band between them for the author credit.
//
//   build/tools/make-banner resources/banner.jpg
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int Width = 400;
constexpr int Height = 109;
const QString Title = QStringLiteral("Internet时间同步程序");
const QString Studio = QStringLiteral("示例工作室");

QImage Draw()
{
    QImage banner(Width, Height, QImage::Format_RGB888);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, Width, Height);
    sky.setColorAt(0, QColor(214, 230, 255));
    sky.setColorAt(1, QColor(226, 208, 250));
    painter.fillRect(banner.rect(), sky);

    // Checks, faint, on the right half.
    for (int y = 0; y < Height; y += 12)
        for (int x = 200 + (y / 12 % 2) * 12; x < Width; x += 24)
            painter.fillRect(x, y, 12, 12, QColor(255, 255, 255, 60));

    // Waves across the lower half.
    for (int wave = 0; wave < 3; ++wave) {
        QPainterPath path;
        for (int x = 0; x <= Width; x += 4) {
            const double y = 70 + wave * 9 + 6 * std::sin((x + wave * 40) / 35.0);
            x == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
        }
        painter.setPen(QPen(QColor(150, 130, 220, 110 - wave * 25), 2));
        painter.drawPath(path);
    }

    QFont titleFont("WenQuanYi Zen Hei");
    titleFont.setPixelSize(34);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(QColor(90, 60, 40, 150));
    painter.drawText(QPoint(13, 45), Title);  // the shadow
    painter.setPen(QColor(255, 140, 0));
    painter.drawText(QPoint(10, 42), Title);

    QFont studioFont("WenQuanYi Zen Hei");
    studioFont.setPixelSize(12);
    painter.setFont(studioFont);
    painter.setPen(QColor(250, 250, 255));
    const int studioWidth = painter.fontMetrics().horizontalAdvance(Studio);
    painter.drawText(QPoint(Width - studioWidth - 8, Height - 8), Studio);
    return banner;
}

bool WriteProgressiveJpeg(const QImage& image, const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_simple_progression(&info);
    info.density_unit = 1;  // dots per inch
    info.X_density = 72;
    info.Y_density = 72;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(image.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const char* target = argc > 1 ? argv[1] : "resources/banner.jpg";
    if (!WriteProgressiveJpeg(Draw(), target)) {
        std::fprintf(stderr, "make-banner: cannot write %s\n", target);
        return 1;
    }
    return 0;
}
