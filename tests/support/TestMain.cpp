// The test programs' entry: refuses to run outside the wrapper's namespace, then runs GoogleTest
// with a QApplication on Qt's offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

// The initial user namespace maps every id to itself; the wrapper's maps only our own.
bool InInitialUserNamespace()
{
    std::ifstream map("/proc/self/uid_map");
    unsigned long long inside = 0;
    unsigned long long outside = 0;
    unsigned long long count = 0;
    map >> inside >> outside >> count;
    return !map || (inside == 0 && outside == 0 && count == 4294967295ULL);
}

}  // namespace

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
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
