// What every test program does before its tests: refuse to run outside the wrapper's namespace and
// start GoogleTest. Programs that link the stand-ins also link ResetStandIns.cpp, which puts the
// clock and zone back to their defaults before each test.
#pragma once

void PrepareTestProgram(int& argc, char** argv);
