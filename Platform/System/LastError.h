// Stands in for the calling thread's last error code and the system's text for an error code.
#pragma once

#include "Platform/System/WinTypes.h"

#include <string>

DWORD GetLastError();
void SetLastError(DWORD code);

// The system's text for an error code (on Linux an errno value), cleaned with CleanSystemMessage.
std::string SysErrorMessage(DWORD code);

// Drops trailing blanks, control characters and full stops: the system's texts end with a full
// stop and a line break that do not belong inside a message of our own.
std::string CleanSystemMessage(std::string text);
