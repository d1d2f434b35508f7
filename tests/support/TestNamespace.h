// Whether this process runs inside the namespace the test wrapper makes (tests/support/netns-run),
// where the kernel refuses clock changes and the machine's system bus is out of reach. Test programs
// and the benchmarks that need the namespace refuse to run anywhere else. The fuzz programs link
// only the stand-in clock and open no socket and no bus, so they need no namespace and run no guard.
#pragma once

bool InInitialUserNamespace();

// Returns when the process runs inside a namespace of its own, or as MarkStandInClockLinked says;
// otherwise says in one line how to run it and ends the process with status 2.
void RequireTestNamespace(const char* program);

// Called by the stand-in clock as the program starts. Where the wrapper can make no namespace
// (netns-run --or-bare), such a program, and only such a program, may run without one.
void MarkStandInClockLinked();
