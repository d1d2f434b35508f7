// A UDP peer on 127.0.0.1 (or ::1) that answers each request as the test's script says: late,
// twice, from another port or address, short, long or unusable. It runs on a thread of its own,
// because the client under test blocks the test's thread for the whole exchange, and a script may
// hold its answer until the test releases it.
#pragma once

#include "IdSNTP/NtpTimestamp.h"
#include "Platform/Net/IdUDPBase.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// One datagram the peer sends back.
struct PeerSend {
    TIdBytes Bytes;
    int DelayMs = 0;
    enum class From { Server, OtherPort, OtherAddress } Source = From::Server;
};

struct PeerRequest {
    TIdBytes Bytes;
    std::uint16_t SourcePort;
};

// The fields of a reply the client reads or might read; the Originate Timestamp repeats the
// request's Transmit Timestamp unless given.
struct ReplyFields {
    int Leap = 0;
    int Version = 3;
    int Mode = 4;
    int Stratum = 2;
    std::array<std::uint8_t, 4> Reference{127, 0, 0, 1};
    TNtpTimestamp Transmit{0xE9AB1234, 0x80000000};  // 2024-03-24 20:57:24.500 UTC
    std::optional<TNtpTimestamp> Originate;
};

// The exact NTP timestamp of a UTC time, as a server would send it: a whole number of
// milliseconds, with the fraction rounded up so that decoding gives the same millisecond back.
TNtpTimestamp NtpOf(TDateTime utc);

TIdBytes SntpReply(const TIdBytes& request, const ReplyFields& fields = {});

class ScriptedPeer {
public:
    // Called for each request with its bytes and its number, counted from 0.
    using Script = std::function<std::vector<PeerSend>(const TIdBytes& request, int index)>;

    enum class Loopback { IPv4, IPv6 };

    // On 127.0.0.1, or on ::1 (where there is no other address to answer from).
    explicit ScriptedPeer(Script script, std::uint16_t port = 123, Loopback loopback = Loopback::IPv4);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::vector<PeerRequest> Requests() const;
    int RequestCount() const;
    // Requests whose scripted datagrams have all been sent.
    int AnsweredCount() const { return answered_; }

private:
    void Run();

    Script script_;
    int server_ = -1;
    int otherPort_ = -1;
    int otherAddress_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    mutable std::mutex lock_;
    std::vector<PeerRequest> requests_;
    std::thread thread_;
};

// A script that answers every request once with a reply made of the given fields.
ScriptedPeer::Script AnswerWith(const ReplyFields& fields);

// The same, each answer held back until `released` is true: a test that releases it from its own
// event loop shows that the loop ran while the client waited. Gives up after ten seconds, unanswered.
ScriptedPeer::Script AnswerWhenReleased(const std::atomic<bool>& released, const ReplyFields& fields = {});
