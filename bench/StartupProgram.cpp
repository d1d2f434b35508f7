// The program's own start, up to the first paint of its main window, then out: the same entry,
// application object and window as the shipped program, built for the start-up benchmark only.
// It links the fake clock, never the real one.
#include "BenchSupport.h"
#include "MainWindow/Form1.h"
#include "Platform/Controls/Application.h"


int main(int argc, char* argv[])
{
    return RunApplication(argc, argv, [] {
        auto form = std::make_unique<TForm1>();
        form->installEventFilter(new QuitAtFirstPaint);
        return form;
    });
}
