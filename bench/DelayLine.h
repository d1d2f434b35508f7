// A delay in each direction between this namespace and itself, at the packet level: a TUN device
// (10.7.0.1/24) whose every IPv4 packet is held for its direction's delay and written back turned
// around, so that a connection to FarSide (10.7.0.2) reaches this host's own servers from 10.7.0.3.
// Outward is towards FarSide (a client's request), back is from it (the server's answer); each
// crosses the device once, so a round trip takes both delays more, TCP's handshake included, since
// the kernel on both ends sees every segment late. Packets leave in the order they fall due, and
// the line records how long each UDP datagram was really held. Needs the namespace's CAP_NET_ADMIN
// (tests/support/netns-run gives it).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// The packet rewritten as the far side's: from this host to FarSide it comes back from 10.7.0.3 to
// this host, and from this host to 10.7.0.3 it comes back from FarSide; the IPv4 header's checksum
// and TCP's or UDP's made anew. False, the packet untouched, for anything else.
bool TurnAround(std::vector<std::uint8_t>& packet);

class TDelayLine {
public:
    static constexpr const char* FarSide = "10.7.0.2";

    enum class TDirection { Outward, Back };

    explicit TDelayLine(std::chrono::microseconds oneWay);
    ~TDelayLine();
    TDelayLine(const TDelayLine&) = delete;
    TDelayLine& operator=(const TDelayLine&) = delete;

    // Empty once the device is up; otherwise why not.
    const std::string& Problem() const { return problem_; }

    void SetDelay(std::chrono::microseconds oneWay) { SetDelays(oneWay, oneWay); }
    void SetDelays(std::chrono::microseconds outward, std::chrono::microseconds back)
    {
        outwardUs_ = outward.count();
        backUs_ = back.count();
    }
    // How long the last UDP datagram that went that way was really held: from its read off the
    // device to its write back, as this machine's scheduling allowed.
    std::chrono::nanoseconds LastUdpHold(TDirection direction) const
    {
        return std::chrono::nanoseconds{(direction == TDirection::Outward ? outwardHoldNs_ : backHoldNs_).load()};
    }
    // TCP segments through the device, either way, since the last reset.
    int TcpSegments() const { return tcpSegments_; }
    void ResetCounts() { tcpSegments_ = 0; }

private:
    void Run();

    int tun_ = -1;
    int stop_ = -1;  // an eventfd that ends Run
    std::string problem_;
    std::atomic<std::int64_t> outwardUs_;
    std::atomic<std::int64_t> backUs_;
    std::atomic<std::int64_t> outwardHoldNs_{0};
    std::atomic<std::int64_t> backHoldNs_{0};
    std::atomic<int> tcpSegments_{0};
    std::thread thread_;
};
