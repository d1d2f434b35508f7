// Stands in for the run-time library's base exception class, and tells what the exception being
// handled is.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Raised when the system has no resource left for a request, such as a timer.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// "<class>: <message>" for the exception being handled (the class alone for one that is no
// std::exception); for use inside a catch block.
std::string CurrentExceptionText();

// The demangled class of the exception being handled, for use inside a catch block.
std::string CurrentExceptionClassName();
