// The program's own start, up to the first paint of its main window, then out: the same entry,
// application object and window as the shipped program, built for the start-up benchmark only.
// It links the fake clock, never the real one.
#include "MainWindow/Form1.h"
#include "Platform/Application.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class QuitAtFirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    return RunApplication(argc, argv, [] {
        auto form = std::make_unique<TForm1>();
        form->installEventFilter(new QuitAtFirstPaint);
        return form;
    });
}
