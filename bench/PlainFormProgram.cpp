// The start-up benchmark's baseline: the same main window written with stock Qt, as a developer
// who did without our layer would write it. Its layout is the stored Form1.ui with Qt's own classes
// in place of ours (PlainForm.cmake), compiled by uic; no font substitutions, no icon. Shown, and
// out at its first paint.
#include "BenchSupport.h"
#include "ui_PlainForm1.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QDialog window;
    Ui::Form1 layout;
    layout.setupUi(&window);
    window.installEventFilter(new QuitAtFirstPaint);
    window.show();
    return application.exec();
}
