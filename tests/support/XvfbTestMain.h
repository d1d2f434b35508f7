// The entry of a test program whose tests run in this process on a virtual X display of its own.
// The display exists before the application object, which opens it when it starts; so does the
// window manager when the program asks for one, because Qt (6.8) does not notice a window manager
// that starts after it and its windows are then never mapped.
#pragma once

class XvfbDisplay;

enum class TWindowManager { None, Openbox };

// The program's display; null while the tests are only listed.
XvfbDisplay* TestDisplay();

// The namespace guard, the display (and window manager), the application object, every test.
int RunTestsOnXvfb(int argc, char** argv, TWindowManager windowManager);
