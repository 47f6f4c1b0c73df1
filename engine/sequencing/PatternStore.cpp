/*
 * Keeps every step of every pattern as one packed 32-bit word in a flat array, and converts
 * between words, Step values and a ValueTree. Edits by step end in setWordAt, which stores the
 * word and then bumps the change counter; a bulk copy bumps it once for the whole block. Stored
 * lengths may reach past the next note or the end of the pattern, so the note functions work out
 * where a note really ends.
 */
#include "engine/sequencing/PatternStore.h"

#include "engine/Track.h"

namespace bv
{
namespace
{
// Bits 0 to 2 are flags. Velocity starts at bit 8, note at 16, length at 24 and repeats at 28.
// Saved patterns contain these words, so moving a field changes what they mean.
constexpr uint32_t onBit = 1u << 0;
constexpr uint32_t accentBit = 1u << 1;
constexpr uint32_t slideBit = 1u << 2;

int clampPattern (int p) noexcept
{
    return juce::jlimit (0, PatternStore::numPatterns - 1, p);
}
int clampTrack (int t) noexcept
{
    return juce::jlimit (0, PatternStore::numTracks - 1, t);
}
int clampStep (int s) noexcept
{
    return juce::jlimit (0, PatternStore::numSteps - 1, s);
}

/** Parses a hexadecimal token, skipping every character that is not a hex digit. */
uint32_t parseHexToken (juce::String::CharPointerType p, juce::String::CharPointerType end)
{
    uint32_t value = 0;
    while (p != end)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
        // Each digit shifts the value by four bits: "1f" gives 1 * 16 + 15 = 31. Beyond eight
        // digits the first ones drop out at the top, and an empty token gives 0.
        if (digit >= 0)
            value = (value << 4) | (uint32_t) digit;
    }
    return value;
}

/** Writes the word as juce::String::toHexString does (lower case, no leading zeros,
    "0" for zero) and returns the end. */
char* appendHex (char* out, uint32_t word) noexcept
{
    // Eight digits are enough for 32 bits. They come out lowest first, so the second loop reverses
    // them; the do loop runs once even for 0.
    char digits[8];
    int n = 0;
    do
    {
        digits[n++] = "0123456789abcdef"[word & 15u];
        word >>= 4;
    } while (word != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

const juce::Identifier patternsType ("Patterns");
const juce::Identifier patternType ("Pattern");
const juce::Identifier indexProperty ("index");
} // namespace

PatternStore::PatternStore()
{
    for (auto& w : words)
        w.store (0);
    changeCounter.store (0);
    loadDefaults();
}

// Clamps each field so that it cannot spill into its neighbour. Note is stored plus 64, length and
// repeats minus 1, which makes them unsigned and lets 16 and 4 fit in four and two bits. A step
// that is on with velocity 100, note 0, length 1 and repeats 1 packs to 0x406401.
uint32_t PatternStore::packStep (const Step& s) noexcept
{
    const auto velocity = (uint32_t) juce::jlimit (1, 127, s.velocity);
    const auto note = (uint32_t) (juce::jlimit (-64, 63, s.note) + 64);
    const auto length = (uint32_t) (juce::jlimit (1, 16, s.length) - 1);
    const auto repeats = (uint32_t) (juce::jlimit (1, 4, s.repeats) - 1);

    return (s.on ? onBit : 0u) | (s.accent ? accentBit : 0u) | (s.slide ? slideBit : 0u) | (velocity << 8)
           | (note << 16) | (length << 24) | (repeats << 28);
}

Step PatternStore::unpackStep (uint32_t w) noexcept
{
    Step s;
    s.on = (w & onBit) != 0;
    s.accent = (w & accentBit) != 0;
    s.slide = (w & slideBit) != 0;
    // Words that no pack produced (raw writes) still unpack inside the field ranges.
    s.velocity = juce::jlimit (1, 127, (int) ((w >> 8) & 0xffu));
    // Only the upper side needs a limit, as a byte of 0 already gives -64. Length and repeats need
    // none: their masks allow just 1 to 16 and 1 to 4.
    s.note = juce::jmin (63, (int) ((w >> 16) & 0xffu) - 64);
    s.length = (int) ((w >> 24) & 0xfu) + 1;
    s.repeats = (int) ((w >> 28) & 0x3u) + 1;
    return s;
}

// Steps of a track lie next to each other, and tracks of a pattern follow one another. An index
// out of range is moved to the nearest valid one, so writing to step -1 changes step 0.
int PatternStore::wordIndex (int pattern, int track, int step) noexcept
{
    return (clampPattern (pattern) * numTracks + clampTrack (track)) * numSteps + clampStep (step);
}

uint32_t PatternStore::getWord (int pattern, int track, int step) const noexcept
{
    return words[(size_t) wordIndex (pattern, track, step)].load();
}

void PatternStore::setWord (int pattern, int track, int step, uint32_t word) noexcept
{
    setWordAt (wordIndex (pattern, track, step), word);
}

uint32_t PatternStore::getWordAt (int flatIndex) const noexcept
{
    return words[(size_t) juce::jlimit (0, numWords - 1, flatIndex)].load();
}

void PatternStore::setWordAt (int flatIndex, uint32_t word) noexcept
{
    words[(size_t) juce::jlimit (0, numWords - 1, flatIndex)].store (word);
    bumpChangeCounter();
}

// Copies the words as they are, without normalising them, to the start of the array; the source
// must hold as many as are copied. Words after them stay unchanged, and a negative count copies
// nothing.
void PatternStore::setWords (const uint32_t* source, int count) noexcept
{
    const int n = juce::jlimit (0, numWords, count);
    for (int i = 0; i < n; ++i)
        words[(size_t) i].store (source[i]);
    bumpChangeCounter();
}

Step PatternStore::getStep (int pattern, int track, int step) const noexcept
{
    return unpackStep (getWord (pattern, track, step));
}

void PatternStore::setStep (int pattern, int track, int step, const Step& value) noexcept
{
    setWord (pattern, track, step, packStep (value));
}

void PatternStore::clearTrack (int pattern, int track) noexcept
{
    // Any negative track means all of them. A track that is too high must be caught here, because
    // setWord would clamp it and clear the last track instead.
    if (track >= numTracks)
        return;

    const int first = track < 0 ? 0 : track;
    const int last = track < 0 ? numTracks - 1 : track;
    for (int t = first; t <= last; ++t)
        for (int s = 0; s < numSteps; ++s)
            setWord (pattern, t, s, emptyStepWord);
}

// Gives the length that is in effect, which can be shorter than the stored one: it stops at the
// next note and at the end of the pattern. With 16 steps, a length of 8 on step 12 counts as 4.
int PatternStore::getNoteLength (int pattern, int track, int step) const noexcept
{
    if (! isMelodicTrack (track))
        return 1;

    step = clampStep (step);
    const int length = juce::jmin (getStep (pattern, track, step).length, numSteps - step);
    for (int d = 1; d < length; ++d)
        if (getStep (pattern, track, step + d).on)
            return d;
    return length;
}

// Does not wrap round: after the last note it gives the distance to the end of the pattern. The
// result is at least 1, and the track need not be melodic.
int PatternStore::stepsToNextNote (int pattern, int track, int step) const noexcept
{
    step = clampStep (step);
    for (int s = step + 1; s < numSteps; ++s)
        if (getStep (pattern, track, s).on)
            return s - step;
    return numSteps - step;
}

int PatternStore::findNoteAt (int pattern, int track, int step) const noexcept
{
    // Unlike the other functions, this one rejects a step out of range instead of clamping it.
    if (step < 0 || step >= numSteps)
        return -1;

    if (! isMelodicTrack (track))
        return getStep (pattern, track, step).on ? step : -1;

    // Only the nearest note at or before the step can cover it, as any earlier one ends where that
    // note starts. A note on step 4 with length 3 is found from steps 4, 5 and 6; step 7 gives -1.
    for (int n = step; n >= 0; --n)
        if (getStep (pattern, track, n).on)
            return step < n + getNoteLength (pattern, track, n) ? n : -1;
    return -1;
}

void PatternStore::placeNote (int pattern, int track, int step, int length) noexcept
{
    step = clampStep (step);

    if (! isMelodicTrack (track))
    {
        auto s = getStep (pattern, track, step);
        s.on = true;
        setStep (pattern, track, step, s);
        return;
    }

    // The search must run before the new note is switched on, or it would find that note itself.
    // With a note on step 4 of length 8, placing one on step 6 cuts the first to 2.
    const int n = findNoteAt (pattern, track, step);
    if (n >= 0 && n < step)
    {
        auto earlier = getStep (pattern, track, n);
        earlier.length = step - n;
        setStep (pattern, track, n, earlier);
    }

    const int len = juce::jlimit (1, numSteps - step, length);
    // Notes under the new one are switched off, since they would otherwise end it early. Their
    // velocity and pitch stay in the word.
    for (int s = step + 1; s < step + len; ++s)
    {
        auto covered = getStep (pattern, track, s);
        if (covered.on)
        {
            covered.on = false;
            covered.length = 1;
            setStep (pattern, track, s, covered);
        }
    }

    // Starts from the stored step, so velocity, note and flags that were there are kept.
    auto placed = getStep (pattern, track, step);
    placed.on = true;
    placed.length = len;
    setStep (pattern, track, step, placed);
}

void PatternStore::loadDefaults() noexcept
{
    // Everything is emptied first, so steps not set below do not keep earlier contents when this
    // is called again.
    for (int i = 0; i < numWords; ++i)
        setWordAt (i, emptyStepWord);

    auto put = [this] (int pattern, int track, int step, int velocity, bool accent, int note = 0, bool slide = false) {
        Step s;
        s.on = true;
        s.velocity = velocity;
        s.accent = accent;
        s.note = note;
        s.slide = slide;
        setStep (pattern, track, step, s);
    };

    // Pattern 0: four to the floor with an off-beat bass and open hat.
    for (int s : { 0, 4, 8, 12 })
        put (0, Track::kick, s, 110, s == 0);
    for (int s : { 2, 6, 10, 14 })
    {
        put (0, Track::bass, s, 105, true);
        put (0, Track::bass, s + 1, 85, false);
    }
    put (0, Track::snare, 4, 100, false);
    put (0, Track::snare, 12, 105, true);
    for (int s : { 0, 4, 8, 12 })
        put (0, Track::closedHat, s, 70, false);
    for (int s : { 2, 6, 10, 14 })
        put (0, Track::openHat, s, 90, false);

    // Pattern 1: broken kick, busy hats and an FM line.
    for (int s : { 0, 3, 6, 10, 12 })
        put (1, Track::kick, s, 110, s == 0 || s == 10);
    {
        const int steps[] = { 1, 4, 7, 8, 13, 14 };
        const int notes[] = { 0, 0, 3, 5, 7, 0 };
        for (int i = 0; i < 6; ++i)
            put (1, Track::bass, steps[i], 100, steps[i] == 8, notes[i]);
    }
    put (1, Track::snare, 4, 110, true);
    put (1, Track::snare, 12, 110, true);
    put (1, Track::snare, 15, 60, false);
    for (int s = 0; s < numSteps; ++s)
        put (1, Track::closedHat, s, s % 2 == 0 ? 100 : 60, s == 2 || s == 6 || s == 10);
    // The loop above put a closed hat on every step; step 14 is given to the open hat instead.
    setWord (1, Track::closedHat, 14, emptyStepWord);
    put (1, Track::openHat, 14, 90, false);
    {
        const int steps[] = { 0, 3, 7, 10, 11 };
        const int notes[] = { 12, 12, 15, 10, 12 };
        for (int i = 0; i < 5; ++i)
            put (1, Track::fm, steps[i], 95, steps[i] == 0, notes[i], steps[i] == 10);
    }
}

juce::ValueTree PatternStore::toValueTree() const
{
    juce::ValueTree tree (patternsType);
    for (int p = 0; p < numPatterns; ++p)
    {
        juce::ValueTree child (patternType);
        child.setProperty (indexProperty, p, nullptr);
        for (int t = 0; t < numTracks; ++t)
        {
            // The steps' words in lower-case hex without leading zeros, comma separated,
            // written into one buffer and made into a string once.
            char text[numSteps * 9];
            // A word takes at most eight digits plus a comma, so nine characters per step suffice.
            // No terminator is written, as the string is built from an explicit length.
            char* end = text;
            for (int s = 0; s < numSteps; ++s)
            {
                if (s > 0)
                    *end++ = ',';
                end = appendHex (end, normaliseWord (getWord (p, t, s)));
            }
            child.setProperty (trackKey (t), juce::String (text, (size_t) (end - text)), nullptr);
        }
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void PatternStore::fromValueTree (const juce::ValueTree& tree)
{
    // A tree of another type leaves the store untouched. Patterns without a child in the tree also
    // keep their contents.
    if (! tree.isValid() || ! tree.hasType (patternsType))
        return;

    for (const auto& child : tree)
    {
        // A child without an index reads as -1 and is skipped. If two children share an index, the
        // later one wins.
        const int p = child.getProperty (indexProperty, -1);
        if (p < 0 || p >= numPatterns)
            continue;

        for (int t = 0; t < numTracks; ++t)
        {
            const auto text = child.getProperty (trackKey (t)).toString();
            auto pos = text.getCharPointer();
            const auto end = pos.findTerminatingNull();
            bool tokensLeft = text.isNotEmpty();

            for (int s = 0; s < numSteps; ++s)
            {
                // Missing steps are emptied, so a track with no text is cleared as a whole. Tokens
                // beyond the last step are ignored.
                if (! tokensLeft)
                {
                    setWord (p, t, s, emptyStepWord);
                    continue;
                }

                auto tokenEnd = pos;
                while (tokenEnd != end && *tokenEnd != ',')
                    ++tokenEnd;

                setWord (p, t, s, normaliseWord (parseHexToken (pos, tokenEnd)));

                // Stepping over the comma is valid only when there is one; at the end of the text
                // the remaining steps count as missing.
                if (tokenEnd == end)
                    tokensLeft = false;
                else
                    pos = tokenEnd + 1;
            }
        }
    }
}
} // namespace bv
