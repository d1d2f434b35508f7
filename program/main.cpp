// The program's entry: the application object, the main window from its stored layout, the loop.
#include "MainWindow/Form1.h"
#include "Platform/Controls/Application.h"

int main(int argc, char* argv[])
{
    return RunApplication(argc, argv, [] { return std::make_unique<TForm1>(); });
}
