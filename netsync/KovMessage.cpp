// Byte-exact writing and checked reading of the group's datagrams.
#include "netsync/KovMessage.h"

#include <cmath>
#include <cstring>

namespace bv::kov
{
namespace
{
constexpr std::uint8_t kMagic[4] = { 'K', 'O', 'V', '1' };
constexpr std::uint8_t kVersion = 1;
// Magic 4, version 1, kind 1, reserved 2 and sender 8 bytes make 16.
constexpr std::size_t kHeaderBytes = 16;

// encodeMessage derives these numbers from the payload variant's index plus one, so reordering the
// variant's alternatives changes the wire format.
enum Kind : std::uint8_t
{
    kindState = 1,
    kindPing = 2,
    kindPong = 3,
    kindBye = 4
};

// Appends fields to a vector owned by the caller, which must outlive the writer. Multi-byte values
// go out high byte first, whatever the host's byte order.
class Writer
{
public:
    explicit Writer (std::vector<std::uint8_t>& outBytes) : out (outBytes) {}

    void u8 (std::uint8_t v) { out.push_back (v); }
    void u16 (std::uint16_t v) { be (v, 2); }
    void u32 (std::uint32_t v) { be (v, 4); }
    void u64 (std::uint64_t v) { be (v, 8); }
    void i64 (std::int64_t v) { be (static_cast<std::uint64_t> (v), 8); }

    void f64 (double v)
    {
        // Copies the bit pattern rather than converting the number, so the reader gets back
        // exactly the same double.
        std::uint64_t bits = 0;
        std::memcpy (&bits, &v, sizeof bits);
        be (bits, 8);
    }

    void raw (const void* data, std::size_t n)
    {
        auto* p = static_cast<const std::uint8_t*> (data);
        out.insert (out.end(), p, p + n);
    }

private:
    void be (std::uint64_t v, int bytes)
    {
        // For 0x1234 in two bytes, the shift by 8 gives 0x12 and the shift by 0 gives 0x34.
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back (static_cast<std::uint8_t> (v >> (8 * i)));
    }

    std::vector<std::uint8_t>& out;
};

/** Reads big-endian fields; every read checks the bytes that remain and the
        reader stays failed once a read ran past the end. */
class Reader
{
public:
    // Keeps only a pointer to the bytes, so the buffer must stay alive while reading.
    Reader (const std::uint8_t* data, std::size_t size) : p (data), remaining (size) {}

    // Failure is sticky, so a caller can read several fields and check once; until then a zero may
    // be either a real value or a failed read.
    bool ok() const { return good; }

    std::uint8_t u8() { return static_cast<std::uint8_t> (be (1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t> (be (2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t> (be (4)); }
    std::uint64_t u64() { return be (8); }
    std::int64_t i64() { return static_cast<std::int64_t> (be (8)); }

    double f64()
    {
        const std::uint64_t bits = be (8);
        double v = 0.0;
        std::memcpy (&v, &bits, sizeof v);
        return v;
    }

    bool bytes (void* dest, std::size_t n)
    {
        if (! take (n))
            return false;
        // take has already moved p past the field, so the data starts n bytes back.
        std::memcpy (dest, p - n, n);
        return true;
    }

private:
    bool take (std::size_t n)
    {
        if (! good || remaining < n)
        {
            // p and remaining stay put, but the flag makes even a shorter later read fail.
            good = false;
            return false;
        }
        p += n;
        remaining -= n;
        return true;
    }

    std::uint64_t be (std::size_t n)
    {
        if (! take (n))
            return 0;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v = (v << 8) | (p - n)[i];
        return v;
    }

    const std::uint8_t* p;
    std::size_t remaining;
    bool good = true;
};

// Both limits are inclusive.
bool timeInRange (std::int64_t t)
{
    return t >= -kMaxWireMicros && t <= kMaxWireMicros;
}

bool isContinuation (unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Expects a valid code point and checks nothing itself. U+FFFD takes the three-byte branch and
// becomes EF BF BD.
void appendUtf8 (std::string& out, std::uint32_t cp)
{
    if (cp < 0x80)
    {
        out += static_cast<char> (cp);
    }
    else if (cp < 0x800)
    {
        out += static_cast<char> (0xC0 | (cp >> 6));
        out += static_cast<char> (0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char> (0xE0 | (cp >> 12));
        out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char> (0xF0 | (cp >> 18));
        out += static_cast<char> (0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (cp & 0x3F));
    }
}

// These would be invisible or could reorder the text around them, so sanitiseName drops them
// without a replacement.
bool isHiddenCharacter (std::uint32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) // C0, DEL, C1 controls
           || cp == 0x061C || cp == 0x200E || cp == 0x200F // direction marks
           || (cp >= 0x202A && cp <= 0x202E) // embeddings and overrides
           || (cp >= 0x2066 && cp <= 0x2069); // isolates
}
} // namespace

// Length of the longest prefix within maxBytes that does not split a character. For the bytes 61
// C3 A9 and a limit of 2, the byte at 2 is a continuation, so the result steps back to 1. Reading
// text[n] stays in bounds because the text is longer than maxBytes here.
std::size_t utf8PrefixLength (const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();

    std::size_t n = maxBytes;
    // Step back over continuation bytes so that the byte at n starts a character.
    while (n > 0 && isContinuation (static_cast<unsigned char> (text[n])))
        --n;
    return n;
}

// Decodes the bytes as UTF-8 and writes them again, with U+FFFD for each byte that starts no valid
// sequence and without hidden characters. The result can be longer than the input, since one bad
// byte becomes three; the length limit is applied in encodeMessage.
std::string sanitiseName (const std::string& raw)
{
    std::string out;
    out.reserve (raw.size());
    const auto* s = reinterpret_cast<const unsigned char*> (raw.data());
    const std::size_t size = raw.size();
    constexpr std::uint32_t replacement = 0xFFFD;

    for (std::size_t i = 0; i < size;)
    {
        const unsigned char c = s[i];
        std::uint32_t cp = 0;
        std::size_t len = 0;
        // Smallest code point that needs this length; it exposes overlong forms such as C0 80,
        // which decodes to 0, below 0x80.
        std::uint32_t minimum = 0;

        if (c < 0x80)
        {
            cp = c;
            len = 1;
        }
        else if ((c & 0xE0) == 0xC0)
        {
            cp = c & 0x1F;
            len = 2;
            minimum = 0x80;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            cp = c & 0x0F;
            len = 3;
            minimum = 0x800;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            cp = c & 0x07;
            len = 4;
            minimum = 0x10000;
        }

        // A len of 0 means a stray continuation byte or a lead byte of F8 and above. The size test
        // must come before the loop, which reads up to s[i + len - 1].
        bool valid = len > 0 && i + len <= size;
        for (std::size_t k = 1; valid && k < len; ++k)
        {
            if (! isContinuation (s[i + k]))
                valid = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Also refuses surrogates and values past Unicode's end, such as F4 90 80 80, which gives
        // 0x110000.
        if (valid && len > 1 && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;

        if (! valid)
        {
            appendUtf8 (out, replacement);
            // Skips one byte, not len, so good text after a broken lead survives: E2 28 A1 becomes
            // U+FFFD, "(" and U+FFFD.
            ++i; // resynchronise on the next byte
            continue;
        }

        if (! isHiddenCharacter (cp))
            appendUtf8 (out, cp);
        i += len;
    }
    return out;
}

// Writes the header, then the payload's fields in the exact order decodeMessage reads them; a
// change on one side needs the same change on the other. A bye has no fields and stays at 16
// bytes.
std::vector<std::uint8_t> encodeMessage (const Message& message)
{
    std::vector<std::uint8_t> out;
    // A state message takes 83 bytes plus its name, so names up to 45 bytes fit without growing
    // the vector.
    out.reserve (128);
    Writer w (out);

    const auto kind = static_cast<std::uint8_t> (message.payload.index() + 1);
    w.raw (kMagic, sizeof kMagic);
    w.u8 (kVersion);
    w.u8 (kind);
    w.u8 (0);
    w.u8 (0);
    w.u64 (message.sender);

    if (auto* state = std::get_if<StateMessage> (&message.payload))
    {
        // The cut keeps whole characters and holds the length within what decodeMessage accepts.
        const std::size_t nameBytes = utf8PrefixLength (state->name, kMaxNameBytes);
        w.u16 (state->port);
        w.u8 (static_cast<std::uint8_t> (nameBytes));
        w.raw (state->name.data(), nameBytes);
        w.u64 (state->timelineId);
        w.i64 (state->uptimeMicros);
        w.u64 (state->timelineVersion);
        w.u64 (state->timelineOwner);
        w.f64 (state->tempo);
        w.f64 (state->beat);
        w.i64 (state->timeMicros);
        w.i64 (state->sentMicros);
    }
    else if (auto* ping = std::get_if<PingMessage> (&message.payload))
    {
        w.u32 (ping->sequence);
        w.i64 (ping->sentMicros);
    }
    else if (auto* pong = std::get_if<PongMessage> (&message.payload))
    {
        w.u32 (pong->sequence);
        w.i64 (pong->pingMicros);
        w.i64 (pong->replyMicros);
    }
    return out;
}

// Returns nothing unless the header, the kind and every range check pass. Bytes after the last
// expected field are ignored.
std::optional<Message> decodeMessage (const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length < kHeaderBytes)
        return std::nullopt;
    if (std::memcmp (bytes, kMagic, sizeof kMagic) != 0 || bytes[4] != kVersion)
        return std::nullopt;

    // Starts behind the four magic bytes and the version, which were compared directly.
    Reader r (bytes + 5, length - 5);
    const std::uint8_t kind = r.u8();
    r.u16(); // reserved
    Message message;
    message.sender = r.u64();
    // A sender of 0 is refused as no valid identity.
    if (! r.ok() || message.sender == 0)
        return std::nullopt;

    switch (kind)
    {
        case kindState:
        {
            StateMessage s;
            s.port = r.u16();
            const std::uint8_t nameLength = r.u8();
            // Must precede the copy, since name holds only kMaxNameBytes and the length comes from
            // the datagram.
            if (! r.ok() || nameLength > kMaxNameBytes)
                return std::nullopt;
            char name[kMaxNameBytes];
            if (! r.bytes (name, nameLength))
                return std::nullopt;
            s.name.assign (name, nameLength);
            s.timelineId = r.u64();
            s.uptimeMicros = r.i64();
            s.timelineVersion = r.u64();
            s.timelineOwner = r.u64();
            s.tempo = r.f64();
            s.beat = r.f64();
            s.timeMicros = r.i64();
            s.sentMicros = r.i64();
            if (! r.ok())
                return std::nullopt;
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too.
            if (! (s.tempo > 0.0 && s.tempo < kMaxWireTempo))
                return std::nullopt;
            // NaN would pass the magnitude test alone, because NaN > kMaxAbsBeat is false.
            if (! std::isfinite (s.beat) || std::abs (s.beat) > kMaxAbsBeat)
                return std::nullopt;
            if (! timeInRange (s.uptimeMicros) || ! timeInRange (s.timeMicros) || ! timeInRange (s.sentMicros))
                return std::nullopt;
            message.payload = std::move (s);
            break;
        }
        case kindPing:
        {
            PingMessage p;
            p.sequence = r.u32();
            p.sentMicros = r.i64();
            if (! r.ok() || ! timeInRange (p.sentMicros))
                return std::nullopt;
            message.payload = p;
            break;
        }
        case kindPong:
        {
            PongMessage p;
            p.sequence = r.u32();
            p.pingMicros = r.i64();
            p.replyMicros = r.i64();
            if (! r.ok() || ! timeInRange (p.pingMicros) || ! timeInRange (p.replyMicros))
                return std::nullopt;
            message.payload = p;
            break;
        }
        case kindBye: message.payload = ByeMessage {}; break;
        default: return std::nullopt;
    }
    return message;
}
} // namespace bv::kov
