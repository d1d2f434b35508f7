#include "Platform/Net/TlsClient.h"

#include "Platform/Net/AttemptOrder.h"
#include "Platform/Net/ConnectionRace.h"
#include "Platform/Net/GnuTls.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/System/LastError.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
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

// Time checks off: the program judges the periods by its own clock and the server's time.
constexpr unsigned VerifyFlags = GNUTLS_VERIFY_DISABLE_TIME_CHECKS | GNUTLS_VERIFY_DISABLE_TRUSTED_TIME_CHECKS;

// The reasons a verification status names. GnuTLS may set GNUTLS_CERT_INVALID alone (a signature
// it cannot check, such as one of an algorithm it does not know): the certificate is refused all
// the same.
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
    return text.empty() ? "cannot be verified" : text;
}

struct TCertificateDeleter {
    void operator()(gnutls_x509_crt_t certificate) const { TGnuTls::Get().gnutls_x509_crt_deinit(certificate); }
};
using TCertificate = std::unique_ptr<gnutls_x509_crt_int, TCertificateDeleter>;

TCertificate Import(const TGnuTls& tls, const gnutls_datum_t& der)
{
    gnutls_x509_crt_t certificate = nullptr;
    if (tls.gnutls_x509_crt_init(&certificate) < 0)
        return {};
    TCertificate owned(certificate);
    if (tls.gnutls_x509_crt_import(certificate, &der, GNUTLS_X509_FMT_DER) < 0)
        return {};
    return owned;
}

TIdBytes ExportDer(const TGnuTls& tls, gnutls_x509_crt_t certificate)
{
    std::size_t size = 0;
    if (tls.gnutls_x509_crt_export(certificate, GNUTLS_X509_FMT_DER, nullptr, &size) != GNUTLS_E_SHORT_MEMORY_BUFFER)
        return {};
    TIdBytes der(size);
    if (tls.gnutls_x509_crt_export(certificate, GNUTLS_X509_FMT_DER, der.data(), &size) < 0)
        return {};
    der.resize(size);
    return der;
}

TIdBytes Bytes(const gnutls_datum_t& datum)
{
    return {datum.data, datum.data + datum.size};
}

// RFC 9525: a host name is matched against the dNSName entries of the leaf's subjectAltName alone,
// an address against its iPAddress entries alone, and the subject's CN never. GnuTLS's matching
// falls back to the CN where a certificate has no dNSName, and also compares an address with the
// dNSName texts; it has no flag to turn either off. So the entries are looked at here once its
// verification has passed: a host name needs a dNSName (among which GnuTLS has then matched,
// without a fallback), an address an equal iPAddress. Empty when the leaf is matched so.
std::string SubjectAltNameProblem(const TGnuTls& tls, gnutls_x509_crt_t leaf, const std::string& host)
{
    unsigned char address[16];
    const bool v4 = inet_pton(AF_INET, host.c_str(), address) == 1;
    const bool isAddress = v4 || inet_pton(AF_INET6, host.c_str(), address) == 1;
    const std::size_t addressSize = v4 ? 4 : 16;
    bool otherAddress = false;
    for (unsigned index = 0;; ++index) {
        unsigned char entry[1024];
        std::size_t size = sizeof entry;
        const int type = tls.gnutls_x509_crt_get_subject_alt_name(leaf, index, entry, &size, nullptr);
        if (type == GNUTLS_E_REQUESTED_DATA_NOT_AVAILABLE)
            break;
        if (type == GNUTLS_E_SHORT_MEMORY_BUFFER)
            continue;  // longer than any host name
        if (type < 0)
            return "a certificate cannot be read";
        if (!isAddress && type == GNUTLS_SAN_DNSNAME)
            return {};
        if (isAddress && type == GNUTLS_SAN_IPADDRESS) {
            if (size == addressSize && std::memcmp(entry, address, size) == 0)
                return {};
            otherAddress = true;
        }
    }
    if (otherAddress)
        return ProblemText(GNUTLS_CERT_UNEXPECTED_OWNER);
    return isAddress ? "names no address in its subjectAltName (the subject's CN does not count)"
                     : "names no host name in its subjectAltName (the subject's CN does not count)";
}

// The trust store's anchor that signed `last`: a store may keep two authorities of one name and
// key identifier (a root beside its renewal), and GnuTLS's lookup by those finds either. None when
// no anchor's signature on it verifies.
TCertificate SigningAnchor(const TGnuTls& tls, gnutls_x509_trust_list_t anchors, gnutls_x509_crt_t last)
{
    gnutls_x509_trust_list_iter_t iterator = nullptr;
    gnutls_x509_crt_t candidate = nullptr;
    while (tls.gnutls_x509_trust_list_iter_get_ca(anchors, &iterator, &candidate) >= 0) {
        TCertificate owned(candidate);
        unsigned status = 0;
        if (tls.gnutls_x509_crt_check_issuer(last, candidate) != 0
            && tls.gnutls_x509_crt_verify(last, &candidate, 1, VerifyFlags, &status) >= 0 && status == 0) {
            tls.gnutls_x509_trust_list_iter_deinit(iterator);
            return owned;
        }
    }
    return {};  // the iteration's end has freed the iterator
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

TIdPeer TTlsClient::Connect(const std::vector<TIdPeer>& peers, const std::string& host, std::string_view alpn,
                            TIdDeadline deadline)
{
    const TGnuTls& tls = TGnuTls::Get();
    host_ = host;
    const TIdConnection connection = ConnectFirst(AttemptOrder(peers), deadline, abort_);
    if (connection.Handle < 0) {
        if (connection.LastError == ETIMEDOUT)
            throw TimedOut();
        throw ETlsError(TTlsFailure::ConnectFailed, SysErrorMessage(static_cast<DWORD>(connection.LastError)));
    }
    socket_ = connection.Handle;
    // The handshake's last flight and the request are small writes in a row: Nagle's algorithm
    // would hold the second until the server's delayed acknowledgement (40 ms).
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    if (tls.gnutls_certificate_allocate_credentials(&credentials_) < 0)
        throw ETlsError(TTlsFailure::HandshakeFailed, "Out of memory.");
    // An empty or missing trust store leaves every chain untrusted, which CheckPeer reports.
    tls.gnutls_certificate_set_x509_system_trust(credentials_);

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
        if (result == GNUTLS_E_FATAL_ALERT_RECEIVED) {
            // The server's own words: a server without TLS 1.3 or ntske/1 says so in its alert.
            const gnutls_alert_description_t alert = tls.gnutls_alert_get(session_);
            const char* name = tls.gnutls_alert_get_name(alert);
            const std::string text = std::string("The server's alert: ") + (name != nullptr ? name : "unknown");
            throw ETlsError(alert == GNUTLS_A_PROTOCOL_VERSION || alert == GNUTLS_A_NO_APPLICATION_PROTOCOL
                                ? TTlsFailure::NoCommonProtocol : TTlsFailure::HandshakeFailed, text);
        }
        throw ETlsError(TTlsFailure::HandshakeFailed, ErrorText(result));
    }
    gnutls_datum_t selected{};
    if (tls.gnutls_protocol_get_version(session_) != GNUTLS_TLS1_3)
        throw ETlsError(TTlsFailure::NoCommonProtocol, "The server does not speak TLS 1.3.");
    if (tls.gnutls_alpn_get_selected_protocol(session_, &selected) < 0
        || std::string_view(reinterpret_cast<const char*>(selected.data), selected.size) != alpn)
        throw ETlsError(TTlsFailure::NoCommonProtocol, "The server does not speak " + std::string(alpn) + ".");
    return connection.Peer;
}

// GnuTLS's verification of a session builds a path of its own and hands it to nobody, so the
// dates the program judges could belong to another path than the one verified. The path is built
// here instead, and exactly it is verified: from the server's certificate, each next certificate
// one the server sent that issued the last, until the trust store holds the last one's issuer.
TTlsPeerCheck TTlsClient::CheckPeer() const
{
    const TGnuTls& tls = TGnuTls::Get();
    TTlsPeerCheck check;
    unsigned count = 0;
    const gnutls_datum_t* sent = tls.gnutls_certificate_get_peers(session_, &count);
    if (sent == nullptr || count == 0) {
        check.Problem = "The server sent no certificate.";
        return check;
    }
    std::vector<TCertificate> certificates;
    for (unsigned i = 0; i < count; ++i) {
        certificates.push_back(Import(tls, sent[i]));
        if (!certificates.back()) {
            check.Problem = "a certificate cannot be read";
            return check;
        }
    }
    gnutls_x509_trust_list_t anchors = nullptr;
    tls.gnutls_certificate_get_trust_list(credentials_, &anchors);

    std::vector<unsigned> path{0};
    std::vector<bool> used(count);
    used[0] = true;
    TCertificate anchor;
    for (;;) {
        gnutls_x509_crt_t last = certificates[path.back()].get();
        gnutls_x509_crt_t issuer = nullptr;
        if (anchors != nullptr && tls.gnutls_x509_trust_list_get_issuer(anchors, last, &issuer, GNUTLS_TL_GET_COPY) >= 0) {
            anchor.reset(issuer);
            break;
        }
        unsigned next = 0;
        while (next < count && (used[next] || !tls.gnutls_x509_crt_check_issuer(last, certificates[next].get())))
            ++next;
        if (next == count)
            break;
        used[next] = true;
        path.push_back(next);
    }
    if (!anchor) {
        check.Problem = ProblemText(GNUTLS_CERT_SIGNER_NOT_FOUND);
        return check;
    }

    std::vector<gnutls_x509_crt_t> list;
    for (unsigned index : path)
        list.push_back(certificates[index].get());
    // A null-terminated host name; SubjectAltNameProblem then takes away what RFC 9525 does not allow.
    gnutls_typed_vdata_st data[] = {
        {GNUTLS_DT_DNS_HOSTNAME, reinterpret_cast<unsigned char*>(const_cast<char*>(host_.c_str())), 0},
        {GNUTLS_DT_KEY_PURPOSE_OID, reinterpret_cast<unsigned char*>(const_cast<char*>(GNUTLS_KP_TLS_WWW_SERVER)), 0},
    };
    unsigned status = 0;
    const int result = tls.gnutls_x509_trust_list_verify_crt2(anchors, list.data(), static_cast<unsigned>(list.size()), data, 2,
                                                             VerifyFlags, &status, nullptr);
    if (result < 0) {
        check.Problem = ErrorText(result);
        return check;
    }
    // The anchor whose dates are judged is the one that signed the path, which the lookup above
    // need not have found.
    const bool anchorSent = ExportDer(tls, anchor.get()) == Bytes(sent[path.back()]);
    if (status == 0 && !anchorSent) {
        anchor = SigningAnchor(tls, anchors, list.back());
        if (!anchor)
            status = GNUTLS_CERT_INVALID;
    }
    const TIdBytes anchorDer = anchor ? ExportDer(tls, anchor.get()) : TIdBytes{};
    if (status != 0 || anchorDer.empty()) {
        check.Problem = ProblemText(status);
        return check;
    }
    check.Problem = SubjectAltNameProblem(tls, certificates[0].get(), host_);
    if (!check.Problem.empty())
        return check;
    check.Trusted = true;
    for (unsigned index : path)
        check.Path.push_back(Bytes(sent[index]));
    if (!anchorSent)
        check.Path.push_back(anchorDer);
    return check;
}

void TTlsClient::ExportKey(std::string_view label, TIdByteSpan context, std::span<std::uint8_t> key) const
{
    const int result = TGnuTls::Get().gnutls_prf_rfc5705(session_, label.size(), label.data(), context.size(),
                                                         reinterpret_cast<const char*>(context.data()), key.size(),
                                                         reinterpret_cast<char*>(key.data()));
    if (result < 0)
        throw ETlsError(TTlsFailure::HandshakeFailed, ErrorText(result));
}

void TTlsClient::Send(TIdByteSpan bytes, TIdDeadline deadline)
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

TIdBytes TTlsClient::Receive(TIdDeadline deadline)
{
    const TGnuTls& tls = TGnuTls::Get();
    TIdBytes buffer(4096);
    for (;;) {
        // Checked before each record, not only when none is waiting: a server that sends without
        // end is bounded too.
        if (abort_ != nullptr && abort_->Raised())
            throw EAbort();
        if (std::chrono::steady_clock::now() >= deadline)
            throw TimedOut();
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
