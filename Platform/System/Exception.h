// Stands in for the run-time library's base exception class.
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
