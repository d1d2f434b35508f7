#include "Platform/Net/TlsClient.h"

#include "Platform/Net/GnuTls.h"
#include "Platform/System/LastError.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// TLS 1.3 only (RFC 8915, 3): the key exchange relies on its exporter and its protections.
constexpr const char* Priorities = "NORMAL:-VERS-ALL:+VERS-TLS1.3";

bool IsAddress(const std::string& host)
{
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

std::string ErrorText(int code)
{
    return TGnuTls::Get().gnutls_strerror(code);
}

ETlsError TimedOut()
{
    return {TTlsFailure::TimedOut, "The server did not answer in time."};
}

// Connects a non-blocking socket to `peer`: 0, or the connection's errno. Throws ETlsError at the
// deadline.
int ConnectTo(int handle, const TIdPeer& peer, TIdDeadline deadline, const TAbortSignal* abort)
{
    const SocketAddress address = ToSockaddr(peer);
    if (connect(handle, address.get(), address.length) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    if (!WaitForSocket(handle, POLLOUT, deadline, abort))
        throw TimedOut();
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size);
    return error;
}

// The reasons of a verification status that are no matter of time.
std::string ProblemText(unsigned status)
{
    std::string text;
    const auto add = [&](unsigned bit, const char* words) {
        if (status & bit)
            text += (text.empty() ? "" : "; ") + std::string(words);
    };
    add(GNUTLS_CERT_SIGNER_NOT_FOUND, "issued by no authority this system trusts");
    add(GNUTLS_CERT_SIGNER_NOT_CA, "issued by a certificate that is no authority");
    add(GNUTLS_CERT_SIGNATURE_FAILURE, "a signature does not verify");
    add(GNUTLS_CERT_INSECURE_ALGORITHM, "signed with an insecure algorithm");
    add(GNUTLS_CERT_REVOKED, "revoked");
    add(GNUTLS_CERT_UNEXPECTED_OWNER, "issued for another host");
    add(GNUTLS_CERT_SIGNER_CONSTRAINTS_FAILURE, "outside its authority's constraints");
    add(GNUTLS_CERT_PURPOSE_MISMATCH, "not for a TLS server");
    return text.empty() ? "rejected" : text;
}

std::vector<std::uint8_t> ExportDer(const TGnuTls& tls, gnutls_x509_crt_t certificate)
{
    std::size_t size = 0;
    if (tls.gnutls_x509_crt_export(certificate, GNUTLS_X509_FMT_DER, nullptr, &size) != GNUTLS_E_SHORT_MEMORY_BUFFER)
        return {};
    std::vector<std::uint8_t> der(size);
    if (tls.gnutls_x509_crt_export(certificate, GNUTLS_X509_FMT_DER, der.data(), &size) < 0)
        return {};
    der.resize(size);
    return der;
}

// The trust store's certificate that issued `der` (itself, for an anchor the server sent), as DER;
// empty when there is none.
std::vector<std::uint8_t> AnchorOf(const TGnuTls& tls, gnutls_certificate_credentials_t credentials, const gnutls_datum_t& der)
{
    gnutls_x509_trust_list_t anchors = nullptr;
    tls.gnutls_certificate_get_trust_list(credentials, &anchors);
    gnutls_x509_crt_t certificate = nullptr;
    if (anchors == nullptr || tls.gnutls_x509_crt_init(&certificate) < 0)
        return {};
    std::vector<std::uint8_t> anchor;
    gnutls_x509_crt_t issuer = nullptr;
    if (tls.gnutls_x509_crt_import(certificate, &der, GNUTLS_X509_FMT_DER) >= 0
        && tls.gnutls_x509_trust_list_get_issuer(anchors, certificate, &issuer, GNUTLS_TL_GET_COPY) >= 0) {
        anchor = ExportDer(tls, issuer);
        tls.gnutls_x509_crt_deinit(issuer);
    }
    tls.gnutls_x509_crt_deinit(certificate);
    return anchor;
}

}  // namespace

TTlsClient::TTlsClient(const TAbortSignal* abort) : abort_(abort)
{
    TGnuTls::Get();
}

TTlsClient::~TTlsClient()
{
    if (session_ != nullptr) {
        // One attempt at a close notification, without waiting: the exchange is over either way.
        TGnuTls::Get().gnutls_bye(session_, GNUTLS_SHUT_WR);
        TGnuTls::Get().gnutls_deinit(session_);
    }
    if (socket_ >= 0)
        close(socket_);
    if (credentials_ != nullptr)
        TGnuTls::Get().gnutls_certificate_free_credentials(credentials_);
}

void TTlsClient::Connect(const std::vector<TIdPeer>& peers, const std::string& host, std::string_view alpn,
                         TIdDeadline deadline)
{
    const TGnuTls& tls = TGnuTls::Get();
    host_ = host;
    int lastError = ECONNREFUSED;
    for (const TIdPeer& peer : peers) {
        const int handle = socket(peer.Family == TIdPeer::TFamily::IPv4 ? AF_INET : AF_INET6,
                                  SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (handle < 0) {
            lastError = errno;
            continue;
        }
        try {
            lastError = ConnectTo(handle, peer, deadline, abort_);
        } catch (...) {
            close(handle);
            throw;
        }
        if (lastError == 0) {
            // The handshake's last flight and the request are small writes in a row: Nagle's
            // algorithm would hold the second until the server's delayed acknowledgement (40 ms).
            const int on = 1;
            setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            socket_ = handle;
            break;
        }
        close(handle);
    }
    if (socket_ < 0)
        throw ETlsError(TTlsFailure::ConnectFailed, SysErrorMessage(static_cast<DWORD>(lastError)));

    if (tls.gnutls_certificate_allocate_credentials(&credentials_) < 0)
        throw ETlsError(TTlsFailure::HandshakeFailed, "Out of memory.");
    // An empty or missing trust store leaves every chain untrusted, which CheckPeer reports.
    tls.gnutls_certificate_set_x509_system_trust(credentials_);
    tls.gnutls_certificate_set_verify_flags(credentials_,
                                            GNUTLS_VERIFY_DISABLE_TIME_CHECKS | GNUTLS_VERIFY_DISABLE_TRUSTED_TIME_CHECKS);

    // No SIGPIPE from a server that has closed its end: that would end the program.
    int result = tls.gnutls_init(&session_, GNUTLS_CLIENT | GNUTLS_NONBLOCK | GNUTLS_NO_SIGNAL);
    if (result >= 0)
        result = tls.gnutls_priority_set_direct(session_, Priorities, nullptr);
    if (result >= 0)
        result = tls.gnutls_credentials_set(session_, GNUTLS_CRD_CERTIFICATE, credentials_);
    if (result >= 0 && !IsAddress(host))
        result = tls.gnutls_server_name_set(session_, GNUTLS_NAME_DNS, host.data(), host.size());
    gnutls_datum_t protocol{reinterpret_cast<unsigned char*>(const_cast<char*>(alpn.data())), static_cast<unsigned>(alpn.size())};
    if (result >= 0)
        result = tls.gnutls_alpn_set_protocols(session_, &protocol, 1, GNUTLS_ALPN_MANDATORY);
    if (result < 0)
        throw ETlsError(TTlsFailure::HandshakeFailed, ErrorText(result));
    tls.gnutls_transport_set_int2(session_, socket_, socket_);

    for (;;) {
        result = tls.gnutls_handshake(session_);
        if (result == 0)
            break;
        if (result == GNUTLS_E_AGAIN || result == GNUTLS_E_INTERRUPTED || !tls.gnutls_error_is_fatal(result)) {
            if (!WaitForSession(deadline))
                throw TimedOut();
            continue;
        }
        if (result == GNUTLS_E_NO_APPLICATION_PROTOCOL || result == GNUTLS_E_UNSUPPORTED_VERSION_PACKET
            || result == GNUTLS_E_NO_CIPHER_SUITES)
            throw ETlsError(TTlsFailure::NoCommonProtocol, ErrorText(result));
        throw ETlsError(TTlsFailure::HandshakeFailed, ErrorText(result));
    }
    gnutls_datum_t selected{};
    if (tls.gnutls_protocol_get_version(session_) != GNUTLS_TLS1_3)
        throw ETlsError(TTlsFailure::NoCommonProtocol, "The server does not speak TLS 1.3.");
    if (tls.gnutls_alpn_get_selected_protocol(session_, &selected) < 0
        || std::string_view(reinterpret_cast<const char*>(selected.data), selected.size) != alpn)
        throw ETlsError(TTlsFailure::NoCommonProtocol, "The server does not speak " + std::string(alpn) + ".");
}

TTlsPeerCheck TTlsClient::CheckPeer() const
{
    const TGnuTls& tls = TGnuTls::Get();
    TTlsPeerCheck check;
    unsigned count = 0;
    const gnutls_datum_t* chain = tls.gnutls_certificate_get_peers(session_, &count);
    if (chain == nullptr || count == 0) {
        check.Problem = "The server sent no certificate.";
        return check;
    }
    for (unsigned i = 0; i < count; ++i)
        check.Certificates.emplace_back(chain[i].data, chain[i].data + chain[i].size);
    if (std::vector<std::uint8_t> anchor = AnchorOf(tls, credentials_, chain[count - 1]); !anchor.empty())
        check.Certificates.push_back(std::move(anchor));

    unsigned status = 0;
    const int result = tls.gnutls_certificate_verify_peers3(session_, host_.c_str(), &status);
    if (result < 0) {
        check.Problem = ErrorText(result);
        return check;
    }
    // Time is judged by the caller: a period alone is no fault here.
    status &= ~(GNUTLS_CERT_INVALID | GNUTLS_CERT_EXPIRED | GNUTLS_CERT_NOT_ACTIVATED);
    check.NameMatches = (status & GNUTLS_CERT_UNEXPECTED_OWNER) == 0;
    check.Trusted = (status & ~GNUTLS_CERT_UNEXPECTED_OWNER) == 0;
    if (status != 0)
        check.Problem = ProblemText(status);
    return check;
}

std::vector<std::uint8_t> TTlsClient::ExportKey(std::string_view label, std::span<const std::uint8_t> context,
                                                std::size_t size) const
{
    std::vector<std::uint8_t> key(size);
    const int result = TGnuTls::Get().gnutls_prf_rfc5705(session_, label.size(), label.data(), context.size(),
                                                         reinterpret_cast<const char*>(context.data()), size,
                                                         reinterpret_cast<char*>(key.data()));
    if (result < 0)
        throw ETlsError(TTlsFailure::HandshakeFailed, ErrorText(result));
    return key;
}

void TTlsClient::Send(std::span<const std::uint8_t> bytes, TIdDeadline deadline)
{
    const TGnuTls& tls = TGnuTls::Get();
    while (!bytes.empty()) {
        const ssize_t sent = tls.gnutls_record_send(session_, bytes.data(), bytes.size());
        if (sent > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent == GNUTLS_E_AGAIN || sent == GNUTLS_E_INTERRUPTED) {
            if (!WaitForSession(deadline))
                throw TimedOut();
            continue;
        }
        throw ETlsError(TTlsFailure::StreamFailed, ErrorText(static_cast<int>(sent)));
    }
}

std::vector<std::uint8_t> TTlsClient::Receive(TIdDeadline deadline)
{
    const TGnuTls& tls = TGnuTls::Get();
    std::vector<std::uint8_t> buffer(4096);
    for (;;) {
        const ssize_t received = tls.gnutls_record_recv(session_, buffer.data(), buffer.size());
        if (received > 0) {
            buffer.resize(static_cast<std::size_t>(received));
            return buffer;
        }
        // The end of the stream, with or without the server's close notification: what was
        // received before it is judged by its own framing.
        if (received == 0 || received == GNUTLS_E_PREMATURE_TERMINATION)
            return {};
        if (received == GNUTLS_E_AGAIN || received == GNUTLS_E_INTERRUPTED || !tls.gnutls_error_is_fatal(static_cast<int>(received))) {
            if (!WaitForSession(deadline))
                throw TimedOut();
            continue;
        }
        throw ETlsError(TTlsFailure::StreamFailed, ErrorText(static_cast<int>(received)));
    }
}

bool TTlsClient::WaitForSession(TIdDeadline deadline) const
{
    const bool writing = TGnuTls::Get().gnutls_record_get_direction(session_) == 1;
    return WaitForSocket(socket_, writing ? POLLOUT : POLLIN, deadline, abort_);
}
