#include "NtsTestAuthority.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace {

bool WriteFile(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// Days before now, in certtool's form. Leaves begin a day ago by default: the tests move the
// program's clock back a little, and certificates made this second would not cover it.
QString DaysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString("yyyy-MM-dd hh:mm:ss UTC");
}

// The DER of the first certificate in a PEM file, and a PEM file of DER.
QByteArray ReadDer(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.readAll();
    const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    const qsizetype from = pem.indexOf(begin);
    const qsizetype to = pem.indexOf("-----END CERTIFICATE-----");
    if (from < 0 || to < from)
        return {};
    return QByteArray::fromBase64(pem.mid(from + begin.size(), to - from - begin.size()).simplified().replace(' ', ""));
}

bool WriteDer(const QString& path, const QByteArray& der)
{
    QString pem = QStringLiteral("-----BEGIN CERTIFICATE-----\n");
    const QString base64 = QString::fromLatin1(der.toBase64());
    for (qsizetype at = 0; at < base64.size(); at += 64)
        pem += base64.mid(at, 64) + '\n';
    return WriteFile(path, pem + QStringLiteral("-----END CERTIFICATE-----\n"));
}

// Where a certificate's subject key identifier (2.5.29.14, a 20-byte OCTET STRING wrapped in the
// extension's, as certtool writes it) lies in its DER; -1 when it has none of that form.
qsizetype KeyIdentifierAt(const QByteArray& der)
{
    const QByteArray prefix = QByteArray::fromHex("0603551d0e04160414");
    const qsizetype at = der.indexOf(prefix);
    return at < 0 || at + prefix.size() + 20 > der.size() ? -1 : at + prefix.size();
}

// This process's mount namespace is the test's own (netns-run): the bind ends with it. Empty on
// success, else what went wrong.
QString BindOverSystemBundle(const QString& bundle)
{
    if (mount(QFile::encodeName(bundle).constData(), NtsTestAuthority::SystemBundle, nullptr, MS_BIND, nullptr) != 0)
        return QStringLiteral("cannot bind the test's authority over %1: %2").arg(NtsTestAuthority::SystemBundle, std::strerror(errno));
    return {};
}

}  // namespace

bool NtsTestAuthority::Run(const QStringList& arguments)
{
    QProcess certtool;
    certtool.setProcessChannelMode(QProcess::MergedChannels);
    certtool.start(QStringLiteral("certtool"), arguments);
    if (!certtool.waitForFinished(30'000) || certtool.exitStatus() != QProcess::NormalExit || certtool.exitCode() != 0) {
        problem_ = "certtool " + arguments.join(' ') + " failed: " + certtool.errorString() + " "
            + QString::fromUtf8(certtool.readAll());
        return false;
    }
    return true;
}


bool NtsTestAuthority::MakeKey(const QString& name, const QString& type)
{
    QStringList arguments{"--generate-privkey", "--key-type=" + type, "--outfile", directory_.filePath(name + ".key")};
    if (type == "rsa")
        arguments << "--bits=2048";
    return Run(arguments);
}

// A self-signed authority: <name>.key and <name>.pem, valid from ten years ago for twenty, so that
// it covers every clock and server time the tests use.
bool NtsTestAuthority::MakeAuthority(const QString& name, const QString& keyType)
{
    const QString templ = directory_.filePath(name + ".template");
    return WriteFile(templ, QStringLiteral("cn = \"%1\"\nca\ncert_signing_key\nactivation_date = \"%2\"\nexpiration_days = 7300\n")
                                .arg(name, DaysAgo(3650)))
        && MakeKey(name, keyType)
        && Run({"--generate-self-signed", "--load-privkey", directory_.filePath(name + ".key"), "--template", templ, "--outfile",
                directory_.filePath(name + ".pem")});
}

bool NtsTestAuthority::Certify(const QString& subject, const QString& templateText, const QString& issuer, const QStringList& extra)
{
    const QString templ = directory_.filePath(subject + ".template");
    QStringList arguments{"--load-privkey", directory_.filePath(subject + ".key"), "--template", templ,
                          "--outfile", directory_.filePath(subject + ".pem")};
    if (issuer == subject)
        arguments.prepend("--generate-self-signed");
    else
        arguments = QStringList{"--generate-certificate", "--load-ca-certificate", directory_.filePath(issuer + ".pem"),
                                "--load-ca-privkey", directory_.filePath(issuer + ".key")} + arguments;
    return WriteFile(templ, templateText) && Run(arguments + extra);
}

// Edits the leaf after signing, as an attacker with no authority's key would.
bool NtsTestAuthority::EditLeaf(const QString& path, CertificateFault fault)
{
    QByteArray der = ReadDer(path);
    if (fault == CertificateFault::AlteredSignature) {
        // The signature is the certificate's last field, and its last byte is part of the
        // signature value whatever the algorithm.
        der.back() = static_cast<char>(der.back() ^ 0x01);
    } else {
        // ecdsa-with-SHA256 (1.2.840.10045.4.3.2) made 1.2.840.10045.4.3.127 in both places it
        // is named: inside the signed part and beside the signature. With only one changed, the
        // two disagree and no library loads the certificate at all.
        const QByteArray known = QByteArray::fromHex("06082a8648ce3d040302");
        QByteArray unknown = known;
        unknown.back() = 0x7F;
        if (der.count(known) != 2) {
            problem_ = QStringLiteral("the leaf does not name ecdsa-with-SHA256 twice");
            return false;
        }
        der.replace(known, unknown);
    }
    return WriteDer(path, der);
}

NtsTestAuthority::NtsTestAuthority(const NtsCertificate& certificate)
{
    if (!QFileInfo::exists(SystemBundle)) {
        problem_ = QStringLiteral("%1 is missing: install ca-certificates (the README's test command does)").arg(SystemBundle);
        return;
    }
    const CertificateFault fault = certificate.Fault;
    const bool weakHash = fault == CertificateFault::Sha1 || fault == CertificateFault::Md5;
    if (!directory_.isValid() || !MakeAuthority("authority", weakHash ? "rsa" : "ecdsa") || !MakeAuthority("stranger", "ecdsa"))
        return;

    // The leaf's signer: the authority, or an intermediate it certified.
    QString signer = QStringLiteral("authority");
    QStringList chain;
    if (fault == CertificateFault::SignerNotAnAuthority || fault == CertificateFault::SignerMayNotSign) {
        signer = QStringLiteral("intermediate");
        // Either an end entity that may sign (but is no authority), or an authority whose key
        // usage names only signatures, not certificates.
        const QString rights = fault == CertificateFault::SignerNotAnAuthority ? QStringLiteral("cert_signing_key\n")
                                                                                : QStringLiteral("ca\nsigning_key\n");
        if (!MakeKey(signer)
            || !Certify(signer, QStringLiteral("cn = \"intermediate\"\n%1activation_date = \"%2\"\nexpiration_days = 3650\n")
                                    .arg(rights, DaysAgo(3000)),
                        "authority"))
            return;
    }

    QString serverTemplate = QStringLiteral("cn = \"%1\"\n%2\nsigning_key\nencryption_key\n")
                                 .arg(certificate.CommonName.isEmpty() ? certificate.DnsName : certificate.CommonName, fault == CertificateFault::ClientOnly ? "tls_www_client" : "tls_www_server");
    if (!certificate.DnsName.isEmpty())
        serverTemplate += QStringLiteral("dns_name = \"%1\"\n").arg(certificate.DnsName);
    if (!certificate.IpAddress.isEmpty())
        serverTemplate += QStringLiteral("ip_address = \"%1\"\n").arg(certificate.IpAddress);
    serverTemplate += QStringLiteral("activation_date = \"%1\"\n").arg(certificate.Activation.isEmpty() ? DaysAgo(1) : certificate.Activation);
    serverTemplate += certificate.Expiration.isEmpty() ? QStringLiteral("expiration_days = 365\n")
                                                       : QStringLiteral("expiration_date = \"%1\"\n").arg(certificate.Expiration);
    QStringList hash;
    if (weakHash)
        hash << "--hash" << (fault == CertificateFault::Sha1 ? "SHA1" : "MD5");
    const QString cert = directory_.filePath("server.pem");
    if (!MakeKey("server")
        || !Certify("server", serverTemplate, fault == CertificateFault::SelfSigned ? QStringLiteral("server") : signer, hash))
        return;
    if ((fault == CertificateFault::UnknownSignatureAlgorithm || fault == CertificateFault::AlteredSignature)
        && !EditLeaf(cert, fault))
        return;
    if (signer != "authority")
        chain << directory_.filePath(signer + ".pem");
    if (certificate.ExpiredCrossSignature) {
        // The authority's own name and key, certified by the stranger for a year that has passed.
        QFile::copy(directory_.filePath("authority.key"), directory_.filePath("cross.key"));
        if (!Certify("cross", QStringLiteral("cn = \"authority\"\nca\ncert_signing_key\nactivation_date = \"%1\"\n"
                                             "expiration_date = \"%2\"\n")
                                  .arg(DaysAgo(730), DaysAgo(365)),
                     "stranger"))
            return;
        chain << directory_.filePath("cross.pem");
    }
    // A server sends the file's certificates in order: the leaf, then the rest.
    QString pem;
    for (const QString& path : QStringList{cert} + chain) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        pem += QString::fromLatin1(file.readAll());
    }
    if (!WriteFile(directory_.filePath("chain.pem"), pem))
        return;

    QString trusted = directory_.filePath(certificate.TrustedIssuer ? "authority.pem" : "stranger.pem");
    if (certificate.ExpiredNamesake) {
        if (!MakeKey("namesake")
            || !Certify("namesake", QStringLiteral("cn = \"authority\"\nca\ncert_signing_key\nactivation_date = \"%1\"\n"
                                                   "expiration_date = \"%2\"\n")
                                        .arg(DaysAgo(3650), DaysAgo(365)),
                        "namesake"))
            return;
        // And the authority's own key identifier, so that nothing but the signature tells the two
        // apart: a trust store's lookup by name and identifier may find either. A trust anchor's
        // own signature is not checked, so the edit leaves the namesake trusted as it was.
        QByteArray namesake = ReadDer(directory_.filePath("namesake.pem"));
        const QByteArray authority = ReadDer(directory_.filePath("authority.pem"));
        const qsizetype to = KeyIdentifierAt(namesake);
        const qsizetype from = KeyIdentifierAt(authority);
        if (to < 0 || from < 0) {
            problem_ = QStringLiteral("an authority without a subject key identifier");
            return;
        }
        namesake.replace(to, 20, authority.mid(from, 20));
        if (!WriteDer(directory_.filePath("namesake.pem"), namesake))
            return;
        QString bundle;
        for (const QString& name : {QStringLiteral("namesake.pem"), QStringLiteral("authority.pem")}) {
            QFile file(directory_.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return;
            bundle += QString::fromLatin1(file.readAll());
        }
        trusted = directory_.filePath("bundle.pem");
        if (!WriteFile(trusted, bundle))
            return;
    }
    trusted_ = trusted;
    if (!certificate.BindBundle)
        return;
    problem_ = BindOverSystemBundle(trusted);
    bound_ = problem_.isEmpty();
}

TrustedBundle::TrustedBundle(const QStringList& authorities)
{
    QString bundle;
    for (const QString& path : authorities) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problem_ = "cannot read " + path;
            return;
        }
        bundle += QString::fromLatin1(file.readAll());
    }
    const QString path = directory_.filePath("bundle.pem");
    if (!directory_.isValid() || !WriteFile(path, bundle)) {
        problem_ = "cannot write " + path;
        return;
    }
    problem_ = BindOverSystemBundle(path);
    bound_ = problem_.isEmpty();
}

TrustedBundle::~TrustedBundle()
{
    if (bound_)
        umount2(NtsTestAuthority::SystemBundle, MNT_DETACH);
}

NtsTestAuthority::~NtsTestAuthority()
{
    // Before the bundle it names goes with the folder: the next server binds its own.
    if (bound_)
        umount2(SystemBundle, MNT_DETACH);
}
