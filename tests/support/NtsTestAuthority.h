// Certificates for an NTS server on 127.0.0.1 ("localhost") from an authority the test makes, and
// that authority, or another, made the only one this process trusts: its bundle is bound over the
// system's inside the test's own mount namespace. The machine's bundle is never written, nor
// created where it is missing (a bind needs an existing target): Problem() then says to install
// ca-certificates.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
    // The subjectAltName's dNSName and iPAddress; empty for none.
    QString DnsName = QStringLiteral("localhost");
    QString IpAddress = QStringLiteral("127.0.0.1");
    // The subject's CN; empty for DnsName.
    QString CommonName;
    // certtool's dates ("2020-01-01 00:00:00 UTC"); empty for a day ago and a year ahead.
    QString Activation;
    QString Expiration;
    // False: the trusted bundle holds another authority than the one that issued the certificate.
    bool TrustedIssuer = true;
    CertificateFault Fault = CertificateFault::None;
    // Sent after the chain: the trusted authority's key certified by another authority, expired
    // a year ago, as servers send an old cross-signature of their root.
    bool ExpiredCrossSignature = false;
    // The trusted bundle holds, first, an older authority of the same name and key identifier with
    // a key of its own, whose period ended a year ago, as a trust store keeps a root beside its
    // renewal.
    bool ExpiredNamesake = false;
    // False: nothing is bound; the test binds one bundle of several servers' authorities
    // (TrustedBundle).
    bool BindBundle = true;
};

class NtsTestAuthority {
public:
    explicit NtsTestAuthority(const NtsCertificate& certificate = {});
    ~NtsTestAuthority();
    NtsTestAuthority(const NtsTestAuthority&) = delete;
    NtsTestAuthority& operator=(const NtsTestAuthority&) = delete;

    bool Ready() const { return !trusted_.isEmpty() && problem_.isEmpty(); }
    QString Problem() const { return problem_; }

    // The server's private key, and its certificate followed by the rest it sends, in PEM.
    QString KeyPath() const { return directory_.filePath("server.key"); }
    QString ChainPath() const { return directory_.filePath("chain.pem"); }
    QString Folder() const { return directory_.path(); }
    // What this server's clients are to trust, in PEM: its authority, or what the certificate asks.
    QString TrustedPath() const { return trusted_; }

    // The system's bundle, which the test's authority is bound over.
    static constexpr const char* SystemBundle = "/etc/ssl/certs/ca-certificates.crt";

private:
    bool Run(const QStringList& arguments);
    bool MakeKey(const QString& name, const QString& type = QStringLiteral("ecdsa"));
    bool MakeAuthority(const QString& name, const QString& keyType);
    // <subject>.pem for <subject>.key from `templateText`, signed by <issuer>; extra certtool arguments after.
    bool Certify(const QString& subject, const QString& templateText, const QString& issuer, const QStringList& extra = {});
    bool EditLeaf(const QString& path, CertificateFault fault);

    QTemporaryDir directory_;
    QString problem_;
    QString trusted_;
    bool bound_ = false;
};

// Several servers' authorities (each made with BindBundle false) in one bundle, bound over the
// system's for as long as it lives, as a trust store holds many authorities.
class TrustedBundle {
public:
    explicit TrustedBundle(const QStringList& authorities);
    ~TrustedBundle();
    TrustedBundle(const TrustedBundle&) = delete;
    TrustedBundle& operator=(const TrustedBundle&) = delete;

    bool Ready() const { return bound_; }
    QString Problem() const { return problem_; }

private:
    QTemporaryDir directory_;
    QString problem_;
    bool bound_ = false;
};
