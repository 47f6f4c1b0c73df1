#pragma once

// The sequencer's step memory: eight patterns of seven tracks of sixteen
// packed 32-bit step words, plus a change counter bumped by every word write.
// The message thread writes single words; the audio thread reads them without
// a lock (each word is one atomic 32-bit store, so it is never torn).

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace bv
{
/** One unpacked step. A default-constructed step is the empty step. */
struct Step
{
    bool on = false;
    bool accent = false;
    bool slide = false;
    int velocity = 100; // 1..127
    int note = 0; // -64..63 semitones from the root; on the slicer track the slice index 0..63
    int length = 1; // 1..16 steps (melodic tracks only)
    int repeats = 1; // 1..4 hits within the step

    bool operator== (const Step& o) const noexcept
    {
        return on == o.on && accent == o.accent && slide == o.slide && velocity == o.velocity && note == o.note
               && length == o.length && repeats == o.repeats;
    }
    bool operator!= (const Step& o) const noexcept { return ! (*this == o); }
};

class PatternStore
{
public:
    static constexpr int numPatterns = 8;
    static constexpr int numTracks = 7;
    static constexpr int numSteps = 16;
    static constexpr int numWords = numPatterns * numTracks * numSteps; // 896

    /** Off, no accent, no slide, velocity 100, note 0, length 1, repeats 1. */
    static constexpr uint32_t emptyStepWord = 0x406400u;

    /** Zeroes every word and the counter, then loads the default bank. */
    PatternStore();

    /** Packs with clamping: velocity 1..127, note -64..63, length 1..16, repeats 1..4. */
    static uint32_t packStep (const Step& step) noexcept;
    /** Unpacks a word; a stored velocity of 0 reads as 1, fields land in their ranges. */
    static Step unpackStep (uint32_t word) noexcept;
    /** pack (unpack (word)): clamps fields and clears the reserved bits. */
    static uint32_t normaliseWord (uint32_t word) noexcept { return packStep (unpackStep (word)); }

    static bool isMelodicTrack (int track) noexcept { return track == 1 || track == 5; }

    /** Flat index of a word; every index is clamped to its range first. */
    static int wordIndex (int pattern, int track, int step) noexcept;

    /** Raw word access for bulk readers and writers (undo, paste, generator).
        setWord stores the word as given and bumps the counter once. */
    uint32_t getWord (int pattern, int track, int step) const noexcept;
    void setWord (int pattern, int track, int step, uint32_t word) noexcept;
    uint32_t getWordAt (int flatIndex) const noexcept;
    void setWordAt (int flatIndex, uint32_t word) noexcept;
    /** Writes the first `count` words (at most all 896) and bumps the counter once. */
    void setWords (const uint32_t* source, int count) noexcept;

    Step getStep (int pattern, int track, int step) const noexcept;
    void setStep (int pattern, int track, int step, const Step& value) noexcept;

    /** Empties the sixteen steps of a track; a negative track empties the whole
        pattern; a track of 7 or more does nothing. */
    void clearTrack (int pattern, int track) noexcept;

    /** Sounding length in steps of the note starting at the step (1 on drum tracks). */
    int getNoteLength (int pattern, int track, int step) const noexcept;
    /** Distance to the next step that is on; 16 - step when none follows. */
    int stepsToNextNote (int pattern, int track, int step) const noexcept;
    /** The step whose note sounds at the given step, or -1. */
    int findNoteAt (int pattern, int track, int step) const noexcept;
    /** Switches a step on, cutting or clearing neighbouring notes on melodic tracks. */
    void placeNote (int pattern, int track, int step, int length) noexcept;

    void loadDefaults() noexcept;

    /** The "Patterns" element. */
    juce::ValueTree toValueTree() const;
    void fromValueTree (const juce::ValueTree& tree);

    /** Bumped once per word written; compare with a remembered value. Wraps freely. */
    uint32_t getChangeCount() const noexcept { return changeCounter.load(); }
    void bumpChangeCounter() noexcept { changeCounter.fetch_add (1); }

private:
    std::array<std::atomic<uint32_t>, numWords> words;
    std::atomic<uint32_t> changeCounter { 0 };

    JUCE_DECLARE_NON_COPYABLE (PatternStore)
};
} // namespace bv
