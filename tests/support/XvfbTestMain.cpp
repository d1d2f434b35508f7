#include "XvfbTestMain.h"

#include "Platform/Controls/Application.h"
#include "TestProgram.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {
XvfbDisplay* display = nullptr;
}

XvfbDisplay* TestDisplay()
{
    return display;
}

int RunTestsOnXvfb(int argc, char** argv, TWindowManager windowManager)
{
    PrepareTestProgram(argc, argv);
    // Listing the tests needs no display.
    const bool listing = argc > 1 && QByteArray(argv[1]).startsWith("--gtest_list_tests");
    const auto xvfb = listing ? nullptr : std::make_unique<XvfbDisplay>();
    display = xvfb.get();
    qputenv("QT_QPA_PLATFORM", xvfb ? "xcb" : "offscreen");
    if (xvfb) {
        qputenv("DISPLAY", xvfb->Name().toUtf8());
        if (windowManager == TWindowManager::Openbox && !xvfb->Name().isEmpty()) {
            const QString problem = xvfb->StartWindowManager();
            if (!problem.isEmpty())
                std::fprintf(stderr, "no window manager: %s\n", qPrintable(problem));
        }
    }
    TApplication application(argc, argv);
    InitializeApplication();
    return RUN_ALL_TESTS();
}
