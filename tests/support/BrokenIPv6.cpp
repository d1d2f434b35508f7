/*
 * Sets up the network in the constructor, one step after another, and stops at the first that
 * fails, leaving the reason in problem_. The last step resolves the name for real, so an empty
 * problem_ means the order of addresses was seen and not just configured. Two flags record what
 * was changed, and the destructor undoes only that.
 */
#include "BrokenIPv6.h"

#include "Platform/Net/IdStack.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace {

// DeadAddress lies outside this /128, so packets to it take the default route. Without a global
// source address the resolver would rank the IPv6 destination as unusable and put it last.
constexpr const char* SourceAddress = "3fff:0:0:1::2/128";
constexpr const char* GaiConf = "/etc/gai.conf";

// An address as the resolver gives it.
TIdPeer Literal(const char* address)
{
    return TIdStack::Resolve(QString::fromLatin1(address)).front();
}

}  // namespace

bool BrokenIPv6::Run(const QStringList& arguments)
{
    QProcess ip;
    ip.setProcessChannelMode(QProcess::MergedChannels);
    ip.start(QStringLiteral("ip"), arguments);
    // A false waitForFinished covers both a command that never started and one still running after
    // ten seconds.
    if (!ip.waitForFinished(10'000) || ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0) {
        problem_ = "ip " + arguments.join(' ') + " failed: " + ip.errorString() + " " + QString::fromUtf8(ip.readAll());
        return false;
    }
    return true;
}

BrokenIPv6::BrokenIPv6()
{
    // 3fff::/20 is for documentation (RFC 9637), and unlike 2001:db8::/32 the default address
    // selection ranks it as any global address: above IPv4.
    if (!Run({"-6", "address", "add", SourceAddress, "dev", "lo", "nodad"}) || !Run({"-6", "route", "add", "default", "dev", "lo"}))
        return;
    routed_ = true;

    if (QFileInfo::exists(GaiConf)) {
        QFile empty(directory_.filePath("gai.conf"));
        if (!directory_.isValid() || !empty.open(QIODevice::WriteOnly)) {
            problem_ = QStringLiteral("cannot write an empty gai.conf");
            return;
        }
        empty.close();
        // The mount namespace is the test's own (netns-run): the bind ends with it.
        if (mount(QFile::encodeName(empty.fileName()).constData(), GaiConf, nullptr, MS_BIND, nullptr) != 0) {
            problem_ = QStringLiteral("cannot bind an empty gai.conf over %1: %2").arg(GaiConf, std::strerror(errno));
            return;
        }
        gaiBound_ = true;
    }
    // names_ was set up before this constructor's body ran, so its failure is picked up here,
    // before the first lookup needs it.
    problem_ = names_.Problem();
    if (!problem_.isEmpty())
        return;
    // IPv4 is listed first on purpose here: the dead address in front below is then the resolver's
    // ranking, not the order of this list.
    names_.SetAddresses(Name, {"127.0.0.1", DeadAddress});
    try {
        const std::vector<TIdPeer> order = TIdStack::Resolve(Name);
        if (order.size() != 2 || order[0] != Literal(DeadAddress) || order[1] != Literal("127.0.0.1"))
            problem_ = QStringLiteral("%1 does not resolve to the dead IPv6 address first, then 127.0.0.1").arg(Name);
    } catch (const std::exception& error) {
        problem_ = QStringLiteral("%1 does not resolve: %2").arg(Name, error.what());
    }
}

BrokenIPv6::~BrokenIPv6()
{
    // The bind goes before directory_, a member destroyed after this body, removes the file behind
    // it.
    if (gaiBound_)
        umount2(GaiConf, MNT_DETACH);
    if (routed_) {
        Run({"-6", "route", "del", "default", "dev", "lo"});
        Run({"-6", "address", "del", SourceAddress, "dev", "lo"});
    }
}
