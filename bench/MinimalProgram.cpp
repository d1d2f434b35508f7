// The least a Qt program can do to show the same window: 376 x 84, one label, out at the first
// paint. The start-up benchmark's baseline.
#include "BenchSupport.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(376, 84);
    QLabel label(QStringLiteral("SNTP时间服务器："), &window);
    label.move(16, 12);
    window.installEventFilter(new QuitAtFirstPaint);
    window.show();
    return application.exec();
}
