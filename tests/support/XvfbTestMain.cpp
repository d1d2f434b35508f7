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
    // Listing the tests needs no display (a package build, which lists every program's tests, has
    // none). Read before GoogleTest takes its flags out of the command line.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    PrepareTestProgram(argc, argv);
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
