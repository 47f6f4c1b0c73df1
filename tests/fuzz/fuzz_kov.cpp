// libFuzzer target: datagram decoding plus the peer tracker's handling of whatever
// decodes, interleaved with ticks, tempo changes and clock jumps.
//
// Input: a sequence of operations, each starting with one byte op:
//   op & 3 == 0: a datagram: u16 length, u8 source host, then that many bytes
//   op & 3 == 1: tick after (next byte) milliseconds
//   op & 3 == 2: local tempo change to (next byte) x 2 - 10 BPM
//   op & 3 == 3: clock jump of (next u32) microseconds, then tick
//
// Build and run for two minutes from the repository root:
//   clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
//       -I. tests/fuzz/KovFuzz.cpp netsync/KovMessage.cpp netsync/PeerTracker.cpp -o build/kov_fuzz
//   mkdir -p build/kov_corpus && build/kov_fuzz -max_total_time=120 -max_len=4096 build/kov_corpus tests/fuzz/corpus
#include "netsync/KovMessage.h"
#include "netsync/PeerTracker.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace bv::kov;

namespace
{
class Input
{
public:
    Input (const std::uint8_t* d, std::size_t n) : data (d), size (n) {}

    bool empty() const { return pos >= size; }
    std::size_t remaining() const { return size - pos; }

    std::uint64_t take (int bytes)
    {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | (pos < size ? data[pos++] : 0);
        return v;
    }

    const std::uint8_t* takeBytes (std::size_t n)
    {
        const auto* p = data + pos;
        pos += n;
        return p;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

void check (bool condition)
{
    if (! condition)
        std::abort();
}

void checkOutgoing (const std::vector<OutgoingMessage>& out, std::uint64_t ownId)
{
    for (auto& m : out)
    {
        check (m.message.sender == ownId);
        const auto bytes = encodeMessage (m.message);
        check (bytes.size() >= 16 && bytes.size() <= 115);
        (void) decodeMessage (bytes.data(), bytes.size());
    }
}

void checkRoundTrip (const Message& message, const std::uint8_t* bytes, std::size_t length)
{
    const auto again = encodeMessage (message);
    check (decodeMessage (again.data(), again.size()).has_value());
    if (! std::holds_alternative<StateMessage> (message.payload))
    {
        check (again.size() <= length);
        check (std::memcmp (again.data(), bytes, 6) == 0);
        check (std::memcmp (again.data() + 8, bytes + 8, again.size() - 8) == 0);
    }
}

void checkTracker (const PeerTracker& t, std::int64_t now)
{
    check (t.tempo() >= kMinPlayTempo && t.tempo() <= kMaxPlayTempo);
    check (std::isfinite (t.beatAt (now)));
    check (t.peers().size() <= PeerTracker::maxPeers);
    for (auto& [id, peer] : t.peers())
        check (peer.samples.size() <= PeerTracker::maxSamplesPerPeer);
    check (t.describePeers().size() <= PeerTracker::maxPeers + PeerTracker::maxApps);
    check (t.getPeerNames().size() == static_cast<std::size_t> (t.countSyncedPeers()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Input in (data, size);
    std::int64_t now = 1000000;
    constexpr std::uint64_t ownId = 0x5EED;
    PeerTracker tracker (ownId, "fuzz", 4000, 77, 120.0, now);

    while (! in.empty())
    {
        const auto op = static_cast<std::uint8_t> (in.take (1));
        switch (op & 3)
        {
            case 0:
            {
                const auto length = std::min<std::size_t> (in.take (2), in.remaining());
                const auto host = static_cast<std::uint32_t> (in.take (1));
                const auto length2 = std::min (length, in.remaining());
                const auto* bytes = in.takeBytes (length2);
                now += 100;
                if (auto message = decodeMessage (bytes, length2))
                {
                    checkRoundTrip (*message, bytes, length2);
                    const Endpoint source { 0x0A000000u | host, static_cast<std::uint16_t> (4000 + host) };
                    checkOutgoing (tracker.handleMessage (*message, source, now), ownId);
                }
                break;
            }
            case 1:
                now += static_cast<std::int64_t> (in.take (1)) * 1000;
                checkOutgoing (tracker.tick (now), ownId);
                break;
            case 2: tracker.setTempo (static_cast<double> (in.take (1)) * 2.0 - 10.0, now); break;
            default:
                now += static_cast<std::int64_t> (in.take (4));
                checkOutgoing (tracker.tick (now), ownId);
                break;
        }
        checkTracker (tracker, now);
    }
    return 0;
}
