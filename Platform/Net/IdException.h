// Stands in for the network component pack's exception classes.
#pragma once

#include "Platform/System/Exception.h"

// Error codes that keep the numbers and texts of the original socket library where the program's
// behaviour names them; other socket errors carry the Linux errno and its text.
inline constexpr int Id_WSAEMSGSIZE = 10040;       // "Message too long."
inline constexpr int Id_WSAHOST_NOT_FOUND = 11001; // "Host not found."
inline constexpr int Id_WSATRY_AGAIN = 11002;      // the resolver could not be asked
inline constexpr int Id_WSANO_RECOVERY = 11003;    // the resolver failed
inline constexpr int Id_WSANO_DATA = 11004;        // the name exists but has no address

class EIdException : public Exception {
public:
    using Exception::Exception;
};

class EIdSocketError : public EIdException {
public:
    EIdSocketError(int code, const std::string& message) : EIdException(message), code_(code) {}
    int LastError() const { return code_; }

private:
    int code_;
};

// A datagram longer than the receive buffer.
inline EIdSocketError MessageTooLongError()
{
    return {Id_WSAEMSGSIZE, "Message too long."};
}

class EIdInvalidSocket : public EIdException {
public:
    EIdInvalidSocket() : EIdException("Cannot allocate socket.") {}
};

class EIdNotAllBytesSent : public EIdException {
public:
    EIdNotAllBytesSent() : EIdException("Not all bytes sent.") {}
};

// Raised when the socket library cannot be started.
class EIdWS2StubError : public EIdException {
public:
    using EIdException::EIdException;
};
