/*
 * Answers UDP requests on a loopback address from a thread of its own, as a script decides. Run()
 * receives a datagram, records it under lock_, passes it to the script and sends the datagrams the
 * script returns, each after its delay and from its chosen socket. AnswerWith and
 * AnswerWhenReleased make such scripts out of SntpReply.
 */
#include "ScriptedPeer.h"

#include "IdSNTP/SntpPacket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Port 0 lets the kernel pick a free port. Text that does not parse as IPv4, such as "::1", is
// taken as IPv6.
int BoundSocket(const char* address, std::uint16_t port)
{
    sockaddr_storage local{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&local);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&local);
    if (inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else {
        inet_pton(AF_INET6, address, &v6->sin6_addr);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    }
    const int handle = socket(local.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0 || bind(handle, reinterpret_cast<const sockaddr*>(&local), length) != 0)
        throw std::runtime_error(std::string("scripted peer cannot bind ") + address);
    return handle;
}

}  // namespace

TNtpTimestamp NtpOf(TDateTime utc)
{
    // Day 2.0 of TDateTime is 1 January 1900, where NTP counts from.
    const long long ms = std::llround((utc - 2.0) * MSecsPerDay);
    // Rounded up, so that cutting back to milliseconds returns the same value: 1 ms is 4294967.296
    // units, stored as 4294968, while 4294967 would read back as 0 ms.
    const auto fraction = static_cast<std::uint32_t>(((ms % 1000) * (1ULL << 32) + 999) / 1000);
    return {static_cast<std::uint32_t>(ms / 1000), fraction};
}

TIdBytes SntpReply(const TIdBytes& request, const ReplyFields& fields)
{
    SntpPacket reply{};
    // Leap 0, version 4 and mode 4 give 0 | 32 | 4 = 0x24.
    reply[SntpField::LeapVersionMode]
        = static_cast<std::uint8_t>(fields.Leap << 6 | (fields.Version & 7) << 3 | (fields.Mode & 7));
    reply[SntpField::Stratum] = static_cast<std::uint8_t>(fields.Stratum);
    std::copy(fields.Reference.begin(), fields.Reference.end(), reply.begin() + SntpField::ReferenceId);
    SntpPacket asked{};
    // A request shorter than the header is padded with zeros instead of being read past its end;
    // anything beyond the header is ignored.
    std::copy_n(request.begin(), std::min(request.size(), asked.size()), asked.begin());
    WriteTimestamp(reply, SntpField::OriginateTimestamp,
                   fields.Originate.value_or(ReadTimestamp(asked, SntpField::TransmitTimestamp)));
    WriteTimestamp(reply, SntpField::TransmitTimestamp, fields.Transmit);
    return {reply.begin(), reply.end()};
}

ScriptedPeer::Script AnswerWith(const ReplyFields& fields)
{
    return [fields](const TIdBytes& request, int) { return std::vector<PeerSend>{{SntpReply(request, fields)}}; };
}

ScriptedPeer::Script AnswerWhenReleased(const std::atomic<bool>& released, const ReplyFields& fields)
{
    // `released` is held by reference and must outlive the peer. The wait blocks the peer's
    // thread, so later requests queue in the socket and the destructor waits too; after about ten
    // seconds nothing is sent.
    return [&released, fields](const TIdBytes& request, int) {
        for (int waited = 0; !released && waited < 10'000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!released)
            return std::vector<PeerSend>{};
        return std::vector<PeerSend>{{SntpReply(request, fields)}};
    };
}

// The thread uses the sockets as soon as it starts, so thread_ has to be declared after the
// members Run() touches: declaration order decides, not the order here.
ScriptedPeer::ScriptedPeer(Script script, std::uint16_t port, Loopback loopback)
    : script_(std::move(script)),
      server_(BoundSocket(loopback == Loopback::IPv4 ? "127.0.0.1" : "::1", port)),
      otherPort_(BoundSocket(loopback == Loopback::IPv4 ? "127.0.0.1" : "::1", 0)),
      otherAddress_(loopback == Loopback::IPv4 ? BoundSocket("127.0.0.2", port) : -1),
      thread_([this] { Run(); })
{
}

ScriptedPeer::~ScriptedPeer()
{
    // The sockets are closed only after the join, since Run() may still be using them.
    stop_ = true;
    thread_.join();
    close(server_);
    close(otherPort_);
    if (otherAddress_ >= 0)
        close(otherAddress_);
}

std::vector<PeerRequest> ScriptedPeer::Requests() const
{
    const std::lock_guard guard(lock_);
    return requests_;
}

int ScriptedPeer::RequestCount() const
{
    const std::lock_guard guard(lock_);
    return static_cast<int>(requests_.size());
}

void ScriptedPeer::Run()
{
    std::vector<std::uint8_t> buffer(65536);
    int index = 0;
    while (!stop_) {
        pollfd waiting{server_, POLLIN, 0};
        // The 20 ms limit lets the loop notice stop_ when no request comes.
        if (poll(&waiting, 1, 20) <= 0)
            continue;
        sockaddr_storage client{};
        socklen_t length = sizeof client;
        const ssize_t size
            = recvfrom(server_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&client), &length);
        if (size < 0)
            continue;
        const TIdBytes request(buffer.begin(), buffer.begin() + size);
        {
            // The lock ends before the script runs, so a slow script does not block Requests(); a
            // test that has its reply also finds the request recorded.
            const std::lock_guard guard(lock_);
            // The port sits at the same offset in the IPv4 and IPv6 structures, so this reads
            // both.
            requests_.push_back({request, ntohs(reinterpret_cast<const sockaddr_in&>(client).sin_port)});
        }
        for (const PeerSend& send : script_(request, index++)) {
            if (send.DelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(send.DelayMs));
            const int from = send.Source == PeerSend::From::Server      ? server_
                : send.Source == PeerSend::From::OtherPort ? otherPort_
                                                           : otherAddress_;
            sendto(from, send.Bytes.data(), send.Bytes.size(), 0, reinterpret_cast<const sockaddr*>(&client), length);
        }
        // Counted once per request after its last send, even when the script sent nothing.
        ++answered_;
    }
}
