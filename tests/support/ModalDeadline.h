// A deadline for a modal dialog under test.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

// While it lives, a modal dialog still open after a few seconds is a failure, and is closed, so
// that a dialog that no longer closes fails its test at once rather than hanging it until CTest's
// time-out.
class ModalDeadline {
public:
    explicit ModalDeadline(int ms = 10'000)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "the modal dialog is still open";
                modal->close();
            }
        });
        timer_.start(ms);
    }

private:
    QTimer timer_;
};
