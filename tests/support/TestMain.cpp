// The test programs' entry: refuses to run outside the wrapper's namespace, then runs GoogleTest
// with the program's application object on Qt's offscreen platform.
#include "Platform/Application.h"

#include <gtest/gtest.h>

#include "TestNamespace.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (InInitialUserNamespace()) {
        std::fprintf(stderr,
                     "%s: refusing to run outside an unprivileged namespace, where a test could step this "
                     "machine's clock. Run the tests through ctest or tests/support/netns-run.\n",
                     argv[0]);
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
