// The program's entry: the application object, the main window from its stored layout, the loop.
#include "MainWindow/Form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TForm1 form;
    form.show();
    return application.exec();
}
