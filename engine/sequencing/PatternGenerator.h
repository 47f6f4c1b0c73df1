#pragma once

// Writes patterns by genre. Every chance is drawn from a juce::Random that the
// caller holds, in a fixed order, so a given random state always gives the same
// pattern; the harmony (scale, chord roots, riff) comes from the settings' seed.
// Message thread only.

#include "engine/sequencing/PatternStore.h"

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

namespace bv
{
struct GeneratorSettings
{
    int genre = 0; // 0 Techno, 1 House, 2 Jungle, 3 EDM, 4 Trap, 5 Breakbeat
    float density = 0.6f; // 0..1, scales every chance-based hit
    bool variation = false; // end-of-pattern fill
    int numSlices = 0; // slices of the loaded slicer sample, 0 when none
    int seed = 0; // harmony seed, used as an unsigned 32-bit number
};

/** The harmony of one generated pattern. */
struct GenreNoteTable
{
    const std::vector<int>* scale = nullptr; // semitone offsets
    std::array<int, 4> beatRoots {}; // one root offset per beat of the bar
    std::array<int, 8> riff {}; // semitone offsets
};

class PatternGenerator
{
public:
    enum Genre
    {
        techno = 0,
        house,
        jungle,
        edm,
        trap,
        breakbeat,
        numGenres
    };

    /** Clears the pattern (clamped to 0..7) and writes a new one; a genre outside 0..5 is clamped. */
    void generate (PatternStore& store, int pattern, const GeneratorSettings& settings, juce::Random& random) const;

    /** Writes all eight patterns with the fixed densities, variations and seeds of
        the bank layout; the settings keep the values of the last pattern. */
    void generateAll (PatternStore& store, GeneratorSettings& settings, juce::Random& random) const;

    static juce::StringArray getGenreNames();
    /** Typical (tempo in BPM, swing) of a genre; (124, 0) for an unknown index. */
    static std::pair<float, float> getGenreDefaults (int genre);

private:
    struct Run;

    static bool densityChance (Run& run, float p);
    static int jitterVelocity (Run& run, int base, int range);
    static void fillByProbability (Run& run, int track, const std::array<float, 16>& p, int velSure, int velChance,
                                   int accentEvery);
    static int pickNote (Run& run, int step);

    static GenreNoteTable makeNoteTable (int genre, uint32_t seed);
    static void writeGenreRules (Run& run);
    static void writeTechno (Run& run);
    static void writeHouse (Run& run);
    static void writeEdm (Run& run);
    static void writeTrap (Run& run);
    static void writeJungle (Run& run);
    static void writeBreakbeat (Run& run);
    /** Closed hats by chance on odd and even steps, where the open hat does not play. */
    template <typename VelocityOf>
    static void closedHatsAvoidingOpenHat (Run& run, float oddChance, float evenChance, VelocityOf velocityOf);
    static void writeSlicerHits (Run& run);
    static void writeVariation (Run& run);
    static void writeNoteLengths (Run& run);
};
} // namespace bv
