#pragma once

// The datagrams of the network tempo group ("Link"): each begins "KOV1", then a
// kind (state, ping, pong, bye). Encoding, and decoding that checks every field
// against the wire limits below before a value is used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bv::kov
{
/** Largest name the wire carries, in bytes. */
constexpr std::size_t kMaxNameBytes = 32;

/** Largest datagram a receiver reads. */
constexpr std::size_t kMaxDatagramBytes = 1500;

/** Magnitude limit of every time field on the wire (about 285 years of microseconds).
    Any sum or difference of two or three such values fits in 64 bits. */
constexpr std::int64_t kMaxWireMicros = std::int64_t (1) << 53;

/** Magnitude limit of every beat the group accepts (2^30 beats, 5.1 years at 400 BPM),
    on the wire, when a timeline is followed and when it is played. It is half of
    what the sequencer plays, so an accepted beat can still grow for years at the
    highest tempo before the sequencer would fall silent. */
constexpr double kMaxAbsBeat = 1073741824.0;

/** Tempos the wire accepts: 0 < tempo < kMaxWireTempo. */
constexpr double kMaxWireTempo = 10000.0;

/** Tempo range the position source plays; tempos outside are clamped before use. */
constexpr double kMinPlayTempo = 20.0;
constexpr double kMaxPlayTempo = 400.0;

struct StateMessage
{
    std::uint16_t port = 0;
    std::string name;
    std::uint64_t timelineId = 0;
    std::int64_t uptimeMicros = 0;
    std::uint64_t timelineVersion = 0;
    std::uint64_t timelineOwner = 0;
    double tempo = 120.0;
    double beat = 0.0;
    std::int64_t timeMicros = 0;
    std::int64_t sentMicros = 0;
};

struct PingMessage
{
    std::uint32_t sequence = 0;
    std::int64_t sentMicros = 0;
};

struct PongMessage
{
    std::uint32_t sequence = 0;
    std::int64_t pingMicros = 0;
    std::int64_t replyMicros = 0;
};

struct ByeMessage
{};

using Payload = std::variant<StateMessage, PingMessage, PongMessage, ByeMessage>;

struct Message
{
    std::uint64_t sender = 0;
    Payload payload;
};

/** The datagram for a message. A name longer than 32 bytes is cut at the last
    whole UTF-8 character that fits. */
std::vector<std::uint8_t> encodeMessage (const Message& message);

/** The message in a received datagram, or nothing when the datagram is malformed,
    truncated or carries values outside the limits above. */
std::optional<Message> decodeMessage (const std::uint8_t* bytes, std::size_t length);

/** Length of the longest prefix of text of at most maxBytes that ends on a UTF-8
    character boundary. */
std::size_t utf8PrefixLength (const std::string& text, std::size_t maxBytes);

/** A received name made safe to show: invalid UTF-8 becomes U+FFFD, control and
    bidirectional-override characters are dropped. */
std::string sanitiseName (const std::string& raw);
} // namespace bv::kov
