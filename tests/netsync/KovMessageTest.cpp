/*
 * Checks the wire format of the sync messages: byte-exact encoding, decoding, refusal of malformed
 * input and the treatment of peer names. Small builders make a message in memory or spell out its
 * bytes by hand, so the encoder and the decoder are each held against a layout written
 * independently of them. Many rejection cases start from a message that decodes and alter one
 * thing, which ties the refusal to that change. The tests share no state; each builds its own
 * bytes.
 */
#include "netsync/KovMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace bv::kov;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The default sender has eight different bytes, so a swapped or shortened id shows up against the
// golden bytes. Passing 0 instead gives the sender id that the decoder must refuse.
Message make (Payload p, std::uint64_t sender = 0x0102030405060708ull)
{
    Message m;
    m.sender = sender;
    m.payload = std::move (p);
    return m;
}

// The tempo 120.0 and the beat 1.5 are exact in binary, so a round trip can be compared with ==.
// Other tests change single fields of this state, so it must itself stay acceptable to the
// decoder.
StateMessage sampleState()
{
    StateMessage s;
    s.port = 20850;
    s.name = "ab";
    s.timelineId = 0x1112131415161718ull;
    s.uptimeMicros = 1000;
    s.timelineVersion = 2;
    s.timelineOwner = 3;
    s.tempo = 120.0;
    s.beat = 1.5;
    s.timeMicros = 16;
    s.sentMicros = 17;
    return s;
}

// Sixteen bytes: four of magic, the format version, the kind, two reserved bytes and the sender,
// most significant byte first. The sender bytes 1 to 8 have to match the default in make().
const Bytes header (std::uint8_t kind)
{
    return { 'K', 'O', 'V', '1', 1, kind, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 };
}

// Takes the left side by value, so a chain of + grows a copy and leaves named operands as they
// were.
Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

bool accepted (const Bytes& b)
{
    return decodeMessage (b.data(), b.size()).has_value();
}
} // namespace

TEST (KovMessage, GoldenBytesPerKind)
{
    // The size adds up as 16 header bytes, 2 for the port (20850 is 0x5172), 1 for the name
    // length, 2 for the name and eight fields of 8 bytes: 16 + 2 + 1 + 2 + 64 = 85.
    const Bytes state = header (1) + Bytes { 0x51, 0x72, 2, 'a', 'b' }
                        + Bytes { 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18 }
                        + Bytes { 0, 0, 0, 0, 0, 0, 0x03, 0xE8 } + Bytes { 0, 0, 0, 0, 0, 0, 0, 2 }
                        + Bytes { 0, 0, 0, 0, 0, 0, 0, 3 } + Bytes { 0x40, 0x5E, 0, 0, 0, 0, 0, 0 } // 120.0
                        + Bytes { 0x3F, 0xF8, 0, 0, 0, 0, 0, 0 } // 1.5
                        + Bytes { 0, 0, 0, 0, 0, 0, 0, 16 } + Bytes { 0, 0, 0, 0, 0, 0, 0, 17 };
    // The sequence 258 is 0x0102, and -2 travels in two's complement as seven 0xFF bytes and 0xFE,
    // which pins down that times are signed.
    const Bytes ping = header (2) + Bytes { 0, 0, 1, 2 } + Bytes { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE };
    const Bytes pong = header (3) + Bytes { 0xAA, 0xBB, 0xCC, 0xDD } + Bytes { 0, 0, 0, 0, 0, 0, 1, 0 }
                       + Bytes { 0, 0, 0, 0, 0, 0, 2, 0 };
    const Bytes bye = header (4);

    EXPECT_EQ (encodeMessage (make (sampleState())), state);
    EXPECT_EQ (encodeMessage (make (PingMessage { 258, -2 })), ping);
    EXPECT_EQ (encodeMessage (make (PongMessage { 0xAABBCCDDu, 256, 512 })), pong);
    EXPECT_EQ (encodeMessage (make (ByeMessage {})), bye);
    EXPECT_EQ (state.size(), 85u);
    EXPECT_EQ (ping.size(), 28u);
    EXPECT_EQ (pong.size(), 36u);

    // Decodes the hand-written bytes, not the encoder's output, so a mistake made alike in both
    // directions cannot cancel itself out.
    auto s = decodeMessage (state.data(), state.size());
    ASSERT_TRUE (s);
    EXPECT_EQ (s->sender, 0x0102030405060708ull);
    auto& st = std::get<StateMessage> (s->payload);
    EXPECT_EQ (st.port, 20850);
    EXPECT_EQ (st.name, "ab");
    EXPECT_EQ (st.timelineId, 0x1112131415161718ull);
    EXPECT_EQ (st.uptimeMicros, 1000);
    EXPECT_EQ (st.timelineVersion, 2u);
    EXPECT_EQ (st.timelineOwner, 3u);
    EXPECT_EQ (st.tempo, 120.0);
    EXPECT_EQ (st.beat, 1.5);
    EXPECT_EQ (st.timeMicros, 16);
    EXPECT_EQ (st.sentMicros, 17);

    auto p = decodeMessage (ping.data(), ping.size());
    ASSERT_TRUE (p);
    EXPECT_EQ (std::get<PingMessage> (p->payload).sequence, 258u);
    EXPECT_EQ (std::get<PingMessage> (p->payload).sentMicros, -2);

    auto q = decodeMessage (pong.data(), pong.size());
    ASSERT_TRUE (q);
    EXPECT_EQ (std::get<PongMessage> (q->payload).sequence, 0xAABBCCDDu);
    EXPECT_EQ (std::get<PongMessage> (q->payload).pingMicros, 256);
    EXPECT_EQ (std::get<PongMessage> (q->payload).replyMicros, 512);

    auto b = decodeMessage (bye.data(), bye.size());
    ASSERT_TRUE (b);
    EXPECT_TRUE (std::holds_alternative<ByeMessage> (b->payload));
}

TEST (KovMessage, EveryTruncationIsRejected)
{
    for (const auto& m :
         { make (sampleState()), make (PingMessage { 1, 2 }), make (PongMessage { 1, 2, 3 }), make (ByeMessage {}) })
    {
        // The whole message has to be accepted first; otherwise the refusals below would prove
        // nothing about the cut.
        const auto bytes = encodeMessage (m);
        ASSERT_TRUE (accepted (bytes));
        // The buffer stays complete and just the length passed shrinks, so the decoder has to go
        // by the length. For the state message the cuts also fall inside the name and between its
        // length byte and its text.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            EXPECT_FALSE (decodeMessage (bytes.data(), n)) << "kind " << int (bytes[5]) << " cut to " << n;
    }
}

TEST (KovMessage, RejectionTable)
{
    const auto state = encodeMessage (make (sampleState()));
    auto withState = [] (auto change) {
        auto s = sampleState();
        change (s);
        return encodeMessage (make (s));
    };
    // Changes raw bytes that no message field controls: offset 3 is the last magic byte, 4 the
    // version, 5 the kind, 6 and 7 the reserved pair.
    auto patched = [] (Bytes b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        const char* what;
        Bytes bytes;
        bool accept;
    };
    const Bytes bye = header (4);
    const Case cases[] = {
        { "15 bytes with magic", Bytes (bye.begin(), bye.end() - 1), false },
        { "bye of 16 bytes", header (4), true },
        { "reserved bytes set", patched (patched (state, 6, 0xFF), 7, 0x01), true },
        { "bad magic", patched (state, 3, '2'), false },
        { "version 2", patched (state, 4, 2), false },
        { "kind 0", patched (header (4), 5, 0), false },
        { "kind 5", patched (header (4), 5, 5), false },
        { "name length 33",
          [&] {
              auto b = withState ([] (StateMessage& s) { s.name = ""; });
              // Byte 18 is the name length, after 16 header bytes and the port. Inserting 33 real
              // characters keeps the packet consistent at 83 + 33 = 116 bytes, so the length limit
              // is what must refuse it, not missing data.
              b[18] = 33;
              b.insert (b.begin() + 19, 33, 'x');
              return b;
          }(),
          false },
        { "tempo 0", withState ([] (StateMessage& s) { s.tempo = 0.0; }), false },
        { "tempo 10000", withState ([] (StateMessage& s) { s.tempo = 10000.0; }), false },
        { "tempo negative", withState ([] (StateMessage& s) { s.tempo = -120.0; }), false },
        { "tempo NaN", withState ([&] (StateMessage& s) { s.tempo = nan; }), false },
        { "tempo 9999.9", withState ([] (StateMessage& s) { s.tempo = 9999.9; }), true },
        { "beat +inf", withState ([&] (StateMessage& s) { s.beat = inf; }), false },
        { "beat NaN", withState ([&] (StateMessage& s) { s.beat = nan; }), false },
        { "beat 1e300", withState ([] (StateMessage& s) { s.beat = 1e300; }), false },
        { "beat -1e11", withState ([] (StateMessage& s) { s.beat = -1e11; }), false },
        { "beat -1e9", withState ([] (StateMessage& s) { s.beat = -1e9; }), true },
        { "beat at the limit", withState ([] (StateMessage& s) { s.beat = kMaxAbsBeat; }), true },
        { "beat just past the limit",
          withState ([] (StateMessage& s) { s.beat = std::nextafter (kMaxAbsBeat, 2.0 * kMaxAbsBeat); }), false },
        { "beat 5e9, silent in the sequencer", withState ([] (StateMessage& s) { s.beat = 5.0e9; }), false },
        { "time beyond 2^53", withState ([] (StateMessage& s) { s.timeMicros = kMaxWireMicros + 1; }), false },
        { "sent time very negative",
          withState ([] (StateMessage& s) { s.sentMicros = std::numeric_limits<std::int64_t>::min(); }), false },
        { "uptime beyond 2^53",
          withState ([] (StateMessage& s) { s.uptimeMicros = std::numeric_limits<std::int64_t>::max(); }), false },
        { "time at 2^53", withState ([] (StateMessage& s) { s.timeMicros = kMaxWireMicros; }), true },
        { "ping of 27 bytes", Bytes (28 - 1, 0), false },
        { "ping of 40 bytes", encodeMessage (make (PingMessage { 1, 2 })) + Bytes (12, 0xEE), true },
        { "ping time beyond 2^53", encodeMessage (make (PingMessage { 1, kMaxWireMicros + 1 })), false },
        { "pong reply beyond 2^53", encodeMessage (make (PongMessage { 1, 2, -kMaxWireMicros - 1 })), false },
    };
    for (auto& c : cases)
        EXPECT_EQ (accepted (c.bytes), c.accept) << c.what;

    // The sender is the sole defect here. The payload index counts from 0 and the wire kinds from
    // 1, hence the + 1 in the message.
    for (const auto& m :
         { make (sampleState(), 0), make (PingMessage {}, 0), make (PongMessage {}, 0), make (ByeMessage {}, 0) })
        EXPECT_FALSE (accepted (encodeMessage (m))) << "sender 0, kind " << m.payload.index() + 1;
}

TEST (KovMessage, NamesAreCutToThirtyTwoBytesOnCharacterBoundaries)
{
    auto encodedName = [] (const std::string& name) {
        auto s = sampleState();
        s.name = name;
        const auto bytes = encodeMessage (make (s));
        // A state without a name takes 83 bytes, so the total also proves that the length byte
        // agrees with the name bytes written after the cut.
        EXPECT_EQ (bytes.size(), 83u + bytes[18]);
        auto decoded = decodeMessage (bytes.data(), bytes.size());
        EXPECT_TRUE (decoded);
        return decoded ? std::get<StateMessage> (decoded->payload).name : std::string();
    };

    EXPECT_EQ (encodedName (""), "");
    EXPECT_EQ (encodedName (std::string (40, 'n')), std::string (32, 'n'));

    // 31 ASCII bytes and a two-byte character: the character does not fit whole.
    EXPECT_EQ (encodedName (std::string (31, 'a') + "\xC3\xA9"), std::string (31, 'a'));
    // Ten three-byte characters (30 bytes) and one four-byte one.
    std::string euros;
    for (int i = 0; i < 10; ++i)
        euros += "\xE2\x82\xAC";
    // 30 + 4 bytes would pass 32, so the last character goes as a whole; 30 + 2 in the next line
    // fits exactly.
    EXPECT_EQ (encodedName (euros + "\xF0\x9F\x8E\xB5"), euros);
    EXPECT_EQ (encodedName (euros + "ab"), euros + "ab");
}

TEST (KovMessage, SanitisedNamesAreSafeToShow)
{
    struct Case
    {
        std::string raw, shown;
    };
    // Some literals are split because a hex escape swallows following hex digits: the "e" of
    // "evil" or the "b" would otherwise become part of it. Control characters vanish, while each
    // byte of a malformed sequence turns into one replacement character (EF BF BD), so the three
    // surrogate bytes give three.
    const Case cases[] = {
        { "Studio Mac", "Studio Mac" },
        { "caf\xC3\xA9", "caf\xC3\xA9" },
        { "red\x1B[31m\n\t", "red[31m" },
        { "\xE2\x80\xAE"
          "evil",
          "evil" }, // right-to-left override
        { "a\xFF"
          "b",
          "a\xEF\xBF\xBD"
          "b" }, // invalid byte
        { "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD" }, // overlong form
        { "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" }, // surrogate
        { "x\xE2\x82", "x\xEF\xBF\xBD\xEF\xBF\xBD" }, // cut character
    };
    for (auto& c : cases)
        EXPECT_EQ (sanitiseName (c.raw), c.shown) << c.raw;
}
