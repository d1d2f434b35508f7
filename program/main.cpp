// The program's entry: the application object, the main window from its stored layout, the loop.
#include "MainWindow/Form1.h"
#include "Platform/Controls/Application.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // The desktop matches the program's windows with its entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(DESKTOP_ENTRY_ID));
    return RunApplication(argc, argv, [] { return std::make_unique<TForm1>(); });
}
