// A TLS 1.3 client over TCP, for the NTS key exchange: one connection to a host, its addresses tried
// as Happy Eyeballs has it, the server's certificate checked against the system's trust store and
// the host's name, keys exported from the session, and records sent and received. Every wait is
// non-blocking I/O polled against the caller's deadline and abort signal.
//
// The certificates' validity periods are not judged here: the library would judge them by the
// system clock, which may be the very thing that is wrong. CheckPeer hands the caller the verified
// path to judge by its own clock and by the time it is about to learn.
#pragma once

#include "Platform/Net/IdException.h"
#include "Platform/Net/IdPeer.h"
#include "Platform/Net/SocketWait.h"
#include "Platform/System/AbortSignal.h"
#include "Platform/Net/IdBytes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct gnutls_session_int;
struct gnutls_certificate_credentials_st;

enum class TTlsFailure {
    ConnectFailed,      // no address took the connection (refused, unreachable)
    TimedOut,           // the deadline passed before the connection, the handshake or a record
    HandshakeFailed,    // the handshake failed: the server's alert or a broken exchange
    NoCommonProtocol,   // no TLS 1.3, or not the application protocol asked for
    StreamFailed,       // a record could not be sent or received
};

class ETlsError : public EIdException {
public:
    ETlsError(TTlsFailure failure, const std::string& message) : EIdException(message), failure_(failure) {}
    TTlsFailure Failure() const { return failure_; }

private:
    TTlsFailure failure_;
};

// The server's certificates as verification saw them, with no time checks.
struct TTlsPeerCheck {
    // Verification reported nothing at all: a path from the server's certificate to an anchor of
    // the system's trust store, every signature on it sound and of a secure algorithm, every
    // signer an authority allowed to sign, the host's name and a TLS server's purpose.
    bool Trusted = false;
    std::string Problem;  // what was wrong, when not trusted
    // DER of that path, the server's own certificate first and the trust anchor last; empty unless
    // trusted. Whatever else the server sent is not in it and counts for nothing.
    std::vector<TIdBytes> Path;
};

class TTlsClient {
public:
    // Throws ETlsUnavailable when GnuTLS cannot be loaded.
    explicit TTlsClient(const TAbortSignal* abort = nullptr);
    ~TTlsClient();
    TTlsClient(const TTlsClient&) = delete;
    TTlsClient& operator=(const TTlsClient&) = delete;

    // Connects to `peers` as Happy Eyeballs has it (ConnectFirst, in AttemptOrder), then completes
    // a TLS 1.3 handshake for `host` (sent as the server's name unless it is an address) offering
    // only the application protocol `alpn`, all before `deadline`. Returns the address that took
    // the connection. Throws ETlsError, EAbort.
    TIdPeer Connect(const std::vector<TIdPeer>& peers, const std::string& host, std::string_view alpn, TIdDeadline deadline);

    // The server's certificates against the trust store, the host's name and a TLS server's
    // purpose, time checks off.
    TTlsPeerCheck CheckPeer() const;

    // RFC 5705 keying material from the session, written into `key` (its whole size), which the
    // caller keeps and wipes.
    void ExportKey(std::string_view label, TIdByteSpan context, std::span<std::uint8_t> key) const;

    // Throws ETlsError, EAbort.
    void Send(TIdByteSpan bytes, TIdDeadline deadline);
    // Some bytes, or none once the server has closed the stream. Throws ETlsError at the deadline
    // and EAbort once the abort signal is raised, even while records keep arriving.
    TIdBytes Receive(TIdDeadline deadline);

private:
    // Waits for the socket in the direction the session's last call needs; false at the deadline.
    bool WaitForSession(TIdDeadline deadline) const;

    const TAbortSignal* abort_;
    std::string host_;
    int socket_ = -1;
    gnutls_certificate_credentials_st* credentials_ = nullptr;
    gnutls_session_int* session_ = nullptr;
};
