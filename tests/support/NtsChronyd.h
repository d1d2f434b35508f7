// A real chronyd serving NTS on 127.0.0.1 (the key exchange on port 4460, time on 123), with a certificate from an authority the test makes, and that authority, or another, made
// the only one this process trusts: its bundle is bound over the system's inside the test's own
// mount namespace. The machine's bundle is never written, nor created where it is missing (a bind
// needs an existing target): Problem() then says to install ca-certificates.
#pragma once

#include "ChronydServer.h"
#include "Platform/Net/IdUDPBase.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// What is wrong with the certificates the server presents, each made as an attacker would make it.
enum class CertificateFault {
    None,
    UnknownSignatureAlgorithm,  // the leaf's signature algorithm changed, in both its fields, to one nobody knows
    AlteredSignature,           // one byte of the leaf's signature changed
    SelfSigned,                 // the leaf signs itself
    SignerNotAnAuthority,       // the leaf is signed by an end entity (CA:FALSE) that the authority certified
    SignerMayNotSign,           // the leaf is signed by an authority whose key usage lacks certificate signing
    ClientOnly,                 // the leaf is for TLS clients only (extended key usage clientAuth)
    Sha1,                       // the leaf signed with SHA-1, by an RSA authority
    Md5,                        // the leaf signed with MD5, by an RSA authority
};

struct NtsCertificate {
    QString DnsName = QStringLiteral("localhost");
    QString IpAddress = QStringLiteral("127.0.0.1");
    // certtool's dates ("2020-01-01 00:00:00 UTC"); empty for a day ago and a year ahead.
    QString Activation;
    QString Expiration;
    // False: the trusted bundle holds another authority than the one that issued the certificate.
    bool TrustedIssuer = true;
    CertificateFault Fault = CertificateFault::None;
    // Sent after the chain: the trusted authority's key certified by another authority, expired
    // a year ago, as servers send an old cross-signature of their root.
    bool ExpiredCrossSignature = false;
};

class NtsChronyd {
public:
    // `ntpServer`: the time server the key exchange names (chrony's ntsntpserver); empty for none.
    explicit NtsChronyd(const NtsCertificate& certificate = {}, const QString& ntpServer = {});
    ~NtsChronyd();
    NtsChronyd(const NtsChronyd&) = delete;
    NtsChronyd& operator=(const NtsChronyd&) = delete;

    // One request to chronyd's time port from a socket of its own, and its reply (empty when none
    // came within a second): for a peer in between that forwards, changes or withholds.
    static TIdBytes Forward(const TIdBytes& request);

    bool Ready() const { return server_ && server_->Ready() && problem_.isEmpty(); }
    QString Problem() const { return server_ && !server_->Ready() ? server_->Problem() : problem_; }

    // The system's bundle, which the test's authority is bound over.
    static constexpr const char* SystemBundle = "/etc/ssl/certs/ca-certificates.crt";

private:
    bool Run(const QStringList& arguments);
    bool MakeKey(const QString& name, const QString& type = QStringLiteral("ecdsa"));
    bool MakeAuthority(const QString& name, const QString& keyType);
    // <subject>.pem for <subject>.key from `templateText`, signed by <issuer>; extra certtool arguments after.
    bool Certify(const QString& subject, const QString& templateText, const QString& issuer, const QStringList& extra = {});
    bool EditLeaf(const QString& path, CertificateFault fault);
    static bool KeyExchangeAgrees();

    QTemporaryDir directory_;
    QString problem_;
    bool bound_ = false;
    std::unique_ptr<ChronydServer> server_;
};
