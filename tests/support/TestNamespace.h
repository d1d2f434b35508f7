// Whether this process runs in the machine's initial user namespace, where a test could reach the
// real clock; test programs refuse to run there.
#pragma once

bool InInitialUserNamespace();
