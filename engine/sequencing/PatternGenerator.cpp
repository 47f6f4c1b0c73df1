/*
 * Fills a pattern from a genre's rules in fixed passes: clear, genre rules, slicer hits, the
 * optional fill, and note lengths last. The passes share one Run, which carries the target
 * pattern, the clamped settings, the caller's random source and a note table built up front.
 * Harmony comes from a separate generator made from the seed, so it neither advances the caller's
 * random source nor depends on it. Later passes read what earlier ones wrote through the store, as
 * when a bass line follows the kick, so the order of passes matters. Adding, dropping or moving a
 * random draw changes all that is drawn after it.
 */
#include "engine/sequencing/PatternGenerator.h"

#include "engine/Track.h"

#include <initializer_list>

namespace bv
{
namespace
{
// The scales are function-local statics because GenreNoteTable keeps only a pointer to one: the
// vector must outlive the call that picked it. Each scale contains 0, which the riff candidates in
// makeNoteTable rely on to be non-empty.
const std::vector<int>& naturalMinor()
{
    static const std::vector<int> scale { 0, 2, 3, 5, 7, 8, 10 };
    return scale;
}
const std::vector<int>& phrygian()
{
    static const std::vector<int> scale { 0, 1, 3, 5, 7, 8, 10 };
    return scale;
}
const std::vector<int>& minorPentatonic()
{
    static const std::vector<int> scale { 0, 3, 5, 7, 10 };
    return scale;
}
const std::vector<int>& dorian()
{
    static const std::vector<int> scale { 0, 2, 3, 5, 7, 9, 10 };
    return scale;
}

using Probabilities = std::array<float, 16>;

// Steps not listed stay at 0, which fillByProbability skips without a draw. Indices are not
// checked, so they must be 0 to 15; a step listed twice keeps its last chance.
Probabilities probs (std::initializer_list<std::pair<int, float>> entries)
{
    Probabilities p {};
    for (const auto& [step, chance] : entries)
        p[(size_t) step] = chance;
    return p;
}

Probabilities onSteps (std::initializer_list<int> steps)
{
    Probabilities p {};
    for (int s : steps)
        p[(size_t) s] = 1.0f;
    return p;
}

/** Note lengths in steps that a genre picks from (see writeNoteLengths). */
struct LengthRule
{
    // bassLong is taken with chance bassLongP; failing that, bassA with chance bassPickP,
    // otherwise bassB. House gives 20 % three steps, 36 % two (0.8 * 0.45) and 44 % one.
    int bassLong;
    float bassLongP, bassPickP;
    int bassA, bassB;
    // Fm has only two lengths, so fmLong gets a second chance through fmPickP. In Jungle 0.6 + 0.4
    // * 0.5 makes 80 % of the fm notes ask for 8 steps.
    int fmLong, fmShort;
    float fmLongP, fmPickP;
};

// Indexed directly by genre, so the rows must stay in the order of the Genre enum, with one row
// for each value.
constexpr LengthRule lengthRules[] = {
    { 2, 0.0f, 0.25f, 2, 1, 2, 1, 0.0f, 0.4f }, // Techno
    { 3, 0.2f, 0.45f, 2, 1, 2, 1, 0.0f, 0.6f }, // House
    { 8, 1.0f, 0.0f, 1, 1, 8, 4, 0.6f, 0.5f }, // Jungle
    { 2, 0.0f, 0.0f, 2, 2, 1, 1, 0.0f, 0.0f }, // EDM
    { 8, 1.0f, 0.0f, 1, 1, 4, 2, 0.0f, 0.5f }, // Trap
    { 4, 0.3f, 0.5f, 4, 2, 4, 2, 0.0f, 0.5f }, // Breakbeat
};

struct GenreInfo
{
    const char* name;
    float tempo;
    float swing;
};

// Also indexed by genre. getGenreNames returns the names in this order, so a position in that list
// is the genre number.
constexpr GenreInfo genreInfo[] = {
    { "Techno", 132.0f, 0.0f }, { "House", 124.0f, 0.25f }, { "Jungle", 170.0f, 0.1f },
    { "EDM", 128.0f, 0.0f },    { "Trap", 140.0f, 0.15f },  { "Breakbeat", 132.0f, 0.2f },
};
} // namespace

/** Everything one generate call works with. */
struct PatternGenerator::Run
{
    // Store and random are references to the caller's objects, so a Run must not outlive the
    // generate call that builds it.
    PatternStore& store;
    int pattern;
    int genre;
    float density; // clamped
    bool variation;
    int numSlices;
    juce::Random& random;
    GenreNoteTable notes;

    /** The chance factor every density-scaled hit uses. */
    float scale() const { return 0.9f * density + 0.35f; }

    // nextFloat gives 0 up to but not including 1, so a chance of 1 or more is certain and a
    // chance of 0 never hits.
    float u() { return random.nextFloat(); }
    bool chance (float p) { return u() < p; }

    bool isOn (int track, int step) const { return store.getStep (pattern, track, step).on; }
    void clear (int track, int step) { store.setWord (pattern, track, step, PatternStore::emptyStepWord); }

    /** Replaces the whole step: on, length 1, repeats 1, note clamped for the track. */
    void write (int track, int step, int velocity, int note = 0, bool accent = false, bool slide = false)
    {
        Step s;
        s.on = true;
        s.accent = accent;
        s.slide = slide;
        s.velocity = juce::jlimit (1, 127, velocity);
        // The meaning of note depends on the track: a semitone offset within two octaves either
        // way on melodic tracks, a slice index up to 63 on the slicer, and unused, held at 0, on
        // the rest.
        if (PatternStore::isMelodicTrack (track))
            s.note = juce::jlimit (-24, 24, note);
        else if (track == Track::slicer)
            s.note = juce::jlimit (0, 63, note);
        else
            s.note = 0;
        store.setStep (pattern, track, step, s);
    }
};

//==============================================================================
juce::StringArray PatternGenerator::getGenreNames()
{
    juce::StringArray names;
    for (const auto& g : genreInfo)
        names.add (g.name);
    return names;
}

std::pair<float, float> PatternGenerator::getGenreDefaults (int genre)
{
    if (genre < 0 || genre >= numGenres)
        return { 124.0f, 0.0f };
    return { genreInfo[genre].tempo, genreInfo[genre].swing };
}

bool PatternGenerator::densityChance (Run& run, float p)
{
    // A chance of 1 is a fixed part of the genre: it plays at any density and uses no random
    // number. Other chances are scaled, so 0.5 becomes 0.445 at density 0.6 and 0.175 at density
    // 0. At full density the factor is 1.25, so 0.8 and above practically always hit.
    if (p >= 1.0f)
        return true;
    return run.u() < run.scale() * p;
}

int PatternGenerator::jitterVelocity (Run& run, int base, int range)
{
    // The end of a juce::Range is exclusive, hence range + 1: base 115 with range 6 gives 109 to
    // 121, both included.
    return juce::jlimit (1, 127, base + run.random.nextInt (juce::Range<int> (-range, range + 1)));
}

// Writes one track from a table of 16 chances. Steps with chance 1 use velSure and may be
// accented; the others use velChance and never are. An accentEvery of 4 accents sure hits on the
// quarters, 16 accents just step 0, and 0 turns accents off, where the test also guards the
// modulo.
void PatternGenerator::fillByProbability (Run& run, int track, const std::array<float, 16>& p, int velSure,
                                          int velChance, int accentEvery)
{
    for (int i = 0; i < 16; ++i)
    {
        const float chance = p[(size_t) i];
        if (chance <= 0.0f || ! densityChance (run, chance))
            continue;
        const bool sure = chance >= 1.0f;
        const int velocity = jitterVelocity (run, sure ? velSure : velChance, 6);
        run.write (track, i, velocity, 0, sure && accentEvery > 0 && i % accentEvery == 0);
    }
}

// Mostly returns the root of the beat that holds the step, so step 6 uses beatRoots[1]. In 15 % of
// cases it leaves the root: half of those go an octave up, the other half take a random scale
// degree that ignores the root. A root of 12 raised by an octave gives 24, just inside the limit.
int PatternGenerator::pickNote (Run& run, int step)
{
    const auto& scale = *run.notes.scale;
    int n = run.notes.beatRoots[(size_t) (step / 4)];
    if (run.u() < 0.15f)
    {
        if (run.u() < 0.5f)
            n += 12;
        else
            n = scale[(size_t) run.random.nextInt ((int) scale.size())];
    }
    return juce::jlimit (-24, 24, n);
}

// Derives the scale, the beat roots and the riff from the seed alone, so the same genre and seed
// give the same harmony whatever the density. The order and number of draws are part of that
// result: Jungle, EDM and Breakbeat draw nothing for their scale, for instance, while the other
// genres draw once.
GenreNoteTable PatternGenerator::makeNoteTable (int genre, uint32_t seed)
{
    juce::Random harmony ((juce::int64) seed);
    GenreNoteTable table;

    switch (genre)
    {
        case techno: table.scale = harmony.nextBool() ? &phrygian() : &naturalMinor(); break;
        case house: table.scale = harmony.nextBool() ? &dorian() : &minorPentatonic(); break;
        case trap: table.scale = harmony.nextBool() ? &naturalMinor() : &phrygian(); break;
        case breakbeat: table.scale = &minorPentatonic(); break;
        default: table.scale = &naturalMinor(); break;
    }
    const auto& scale = *table.scale;

    // The bar starts on the root. Each later beat stays there in 45 % of cases, jumps an octave up
    // in about 14 % (0.55 * 0.25), and otherwise takes a scale degree, lowered an octave half of
    // the time: degree 7 becomes 7 or -5.
    table.beatRoots[0] = 0;
    for (size_t beat = 1; beat < 4; ++beat)
    {
        if (harmony.nextFloat() < 0.45f)
            table.beatRoots[beat] = 0;
        else if (harmony.nextFloat() < 0.25f)
            table.beatRoots[beat] = 12;
        else
        {
            const bool octaveDown = harmony.nextBool();
            const int degree = scale[(size_t) harmony.nextInt ((int) scale.size())];
            table.beatRoots[beat] = degree - (octaveDown ? 12 : 0);
        }
    }

    // The riff uses only degrees up to the fifth. Natural minor leaves 0, 2, 3, 5 and 7.
    std::vector<int> candidates;
    for (int v : scale)
        if (v <= 7)
            candidates.push_back (v);

    for (auto& entry : table.riff)
    {
        if (harmony.nextFloat() < 0.4f)
        {
            entry = 0;
            continue;
        }
        // A drawn 0 is not lowered and skips the second draw, so entries lie between -11 (degree 1
        // an octave down) and 7.
        int v = candidates[(size_t) harmony.nextInt ((int) candidates.size())];
        if (v != 0 && harmony.nextFloat() < 0.35f)
            v -= 12;
        entry = v;
    }
    return table;
}

//==============================================================================
void PatternGenerator::generate (PatternStore& store, int pattern, const GeneratorSettings& settings,
                                 juce::Random& random) const
{
    // The clamped genre is used from here on, which keeps the table lookups by genre in bounds.
    const int genre = juce::jlimit (0, numGenres - 1, settings.genre);
    Run run { store,
              juce::jlimit (0, PatternStore::numPatterns - 1, pattern),
              genre,
              juce::jlimit (0.0f, 1.0f, settings.density),
              settings.variation,
              settings.numSlices,
              random,
              makeNoteTable (genre, (uint32_t) settings.seed) };

    // Track -1 clears every track. This must come first, since the genre rules write only the
    // steps that hit and would leave old notes in between.
    store.clearTrack (run.pattern, -1);
    writeGenreRules (run);
    // Jungle places its slices in its own rules. The test for slices also protects the random pick
    // in writeSlicerHits, which needs at least one.
    if (genre != jungle && run.numSlices > 0)
        writeSlicerHits (run);
    // The fill overwrites snares and hats of the genre rules, so it has to follow them.
    if (run.variation)
        writeVariation (run);
    // Lengths are cut at the next note, so all bass and fm notes must be in place by now.
    writeNoteLengths (run);
}

void PatternGenerator::generateAll (PatternStore& store, GeneratorSettings& settings, juce::Random& random) const
{
    struct Slot
    {
        float density;
        bool variation;
        bool secondSeed;
    };
    // One slot for each pattern, indexed by its number: the first four share the caller's seed,
    // the last four the shifted one.
    constexpr Slot slots[] = { { 0.35f, false, false }, { 0.6f, false, false }, { 0.8f, false, false },
                               { 0.75f, true, false },  { 0.6f, false, true },  { 0.85f, false, true },
                               { 1.0f, false, true },   { 1.0f, true, true } };

    // The second half of the bank uses another harmony; the seed wraps as an unsigned number.
    const auto seed = (uint32_t) settings.seed;
    // The base seed was read before the loop because settings.seed is overwritten here. With seed
    // 5, patterns 0 to 3 use 5 and patterns 4 to 7 use 7924. All patterns draw from the same
    // random source in turn, so each also depends on those before it.
    for (int p = 0; p < PatternStore::numPatterns; ++p)
    {
        settings.density = slots[p].density;
        settings.variation = slots[p].variation;
        settings.seed = (int) (slots[p].secondSeed ? seed + 7919u : seed);
        generate (store, p, settings, random);
    }
}

//==============================================================================
template <typename VelocityOf>
void PatternGenerator::closedHatsAvoidingOpenHat (Run& run, float oddChance, float evenChance, VelocityOf velocityOf)
{
    // Reads the open hat track, so the open hats must be written before the call. A step they
    // occupy is skipped without a draw.
    for (int i = 0; i < 16; ++i)
    {
        if (run.isOn (Track::openHat, i))
            continue;
        if (run.u() < run.scale() * (i % 2 != 0 ? oddChance : evenChance))
            run.write (Track::closedHat, i, velocityOf (i));
    }
}

void PatternGenerator::writeGenreRules (Run& run)
{
    switch (run.genre)
    {
        case techno: writeTechno (run); break;
        case house: writeHouse (run); break;
        case edm: writeEdm (run); break;
        case trap: writeTrap (run); break;
        case jungle: writeJungle (run); break;
        case breakbeat:
        default: writeBreakbeat (run); break;
    }
}

void PatternGenerator::writeTechno (Run& run)
{
    const float k = run.scale();

    // All four quarters are certain and accented; step 15 is a quiet pickup that plays now and
    // then.
    fillByProbability (run, Track::kick, probs ({ { 0, 1 }, { 4, 1 }, { 8, 1 }, { 12, 1 }, { 15, 0.15f } }), 115, 80,
                       4);
    fillByProbability (run, Track::snare,
                       probs ({ { 3, 0.05f }, { 4, 1 }, { 7, 0.08f }, { 11, 0.05f }, { 12, 1 }, { 14, 0.1f } }), 100,
                       55, 0);
    fillByProbability (run, Track::openHat, onSteps ({ 2, 6, 10, 14 }), 95, 80, 0);
    // The open hats hold steps 2, 6, 10 and 14, so the even chance applies only to the quarters.
    // The step just before each quarter is the loudest.
    closedHatsAvoidingOpenHat (run, 0.75f, 0.35f,
                               [&run] (int i) { return jitterVelocity (run, i % 4 == 3 ? 92 : 70, 10); });

    for (int i = 0; i < 16; ++i)
    {
        // The quarters are left to the kick and take no draw. Off-beats are favoured: from a
        // density of about 0.85 their chance passes 1 and they always play.
        if (i % 4 == 0 || ! (run.u() < k * (i % 4 == 2 ? 0.9f : 0.65f)))
            continue;
        // Note and accent are drawn in statements of their own. C++ does not fix the order in
        // which arguments are evaluated, so drawing them inside the call could change the pattern
        // between compilers.
        const int note = pickNote (run, i);
        const bool accent = i % 4 == 2 && run.u() < 0.3f;
        run.write (Track::bass, i, jitterVelocity (run, 90, 8), note, accent);
    }
    for (int i = 0; i < 16; ++i)
    {
        if (! (run.u() < k * (i % 4 == 3 ? 0.22f : 0.06f)))
            continue;
        const bool accent = run.u() < 0.3f;
        // The riff is tied to the step and repeats every half bar: steps 3 and 11 share entry 3.
        run.write (Track::fm, i, jitterVelocity (run, 95, 8), run.notes.riff[(size_t) (i % 8)], accent);
    }
}

void PatternGenerator::writeHouse (Run& run)
{
    fillByProbability (run, Track::kick, onSteps ({ 0, 4, 8, 12 }), 112, 80, 4);
    fillByProbability (run, Track::snare, probs ({ { 4, 1 }, { 12, 1 }, { 15, 0.12f } }), 105, 60, 0);
    fillByProbability (run, Track::openHat, onSteps ({ 2, 6, 10, 14 }), 100, 80, 0);
    closedHatsAvoidingOpenHat (run, 0.55f, 0.2f, [&run] (int) { return jitterVelocity (run, 65, 12); });

    // No entry falls on a quarter, so the bass plays around the kick. Steps 3 and 11 are the
    // likeliest and the only accented ones; at density 0.6 they hit with 0.7 * 0.89, about 62 %.
    const auto bass = probs ({ { 2, 0.45f },
                               { 3, 0.7f },
                               { 5, 0.25f },
                               { 6, 0.55f },
                               { 7, 0.35f },
                               { 10, 0.45f },
                               { 11, 0.7f },
                               { 13, 0.35f },
                               { 14, 0.5f },
                               { 15, 0.25f } });
    for (int i = 0; i < 16; ++i)
    {
        if (bass[(size_t) i] <= 0.0f || ! densityChance (run, bass[(size_t) i]))
            continue;
        const bool slide = run.u() < 0.1f;
        const int note = pickNote (run, i);
        run.write (Track::bass, i, jitterVelocity (run, 95, 8), note, i == 3 || i == 11, slide);
    }

    const auto fm = probs ({ { 3, 0.6f }, { 6, 0.5f }, { 10, 0.6f }, { 13, 0.4f } });
    for (int i = 0; i < 16; ++i)
    {
        if (fm[(size_t) i] <= 0.0f || ! densityChance (run, fm[(size_t) i]))
            continue;
        // Only the first three riff entries are used, so the line has at most three pitches, in
        // random order.
        const int note = run.notes.riff[(size_t) run.random.nextInt (3)];
        run.write (Track::fm, i, jitterVelocity (run, 92, 8), note);
    }
}

void PatternGenerator::writeEdm (Run& run)
{
    const float k = run.scale();

    fillByProbability (run, Track::kick, onSteps ({ 0, 4, 8, 12 }), 118, 80, 4);
    fillByProbability (run, Track::snare, onSteps ({ 4, 12 }), 110, 60, 0);
    fillByProbability (run, Track::openHat, onSteps ({ 2, 6, 10, 14 }), 100, 80, 0);
    closedHatsAvoidingOpenHat (run, 0.5f, 0.5f, [&run] (int) { return jitterVelocity (run, 60, 10); });

    // The off-beat bass is fixed: it ignores density and plays the plain beat root, without the
    // excursions of pickNote. The loop after it may add a quieter repeat of the same root one step
    // later.
    for (int i : { 2, 6, 10, 14 })
        run.write (Track::bass, i, jitterVelocity (run, 105, 5), run.notes.beatRoots[(size_t) (i / 4)]);
    for (int i : { 3, 7, 11, 15 })
        if (run.chance (k * 0.25f))
            run.write (Track::bass, i, 80, run.notes.beatRoots[(size_t) (i / 4)]);

    // Counts notes, not steps: the riff advances with each hit, so its entries come in order
    // whatever steps are left out. The ninth hit starts again at entry 0.
    int hits = 0;
    for (int i = 0; i < 16; ++i)
    {
        if (! (run.u() < k * (i % 2 != 0 ? 0.45f : 0.75f)))
            continue;
        const int velocity = jitterVelocity (run, i % 4 == 0 ? 100 : 82, 6);
        run.write (Track::fm, i, velocity, run.notes.riff[(size_t) (hits % 8)], i % 8 == 0);
        ++hits;
    }
}

void PatternGenerator::writeTrap (Run& run)
{
    const float k = run.scale();

    fillByProbability (run, Track::kick, probs ({ { 0, 1 }, { 7, 0.6f }, { 10, 0.75f }, { 14, 0.3f }, { 15, 0.25f } }),
                       115, 100, 16);
    fillByProbability (run, Track::snare, probs ({ { 8, 1 }, { 15, 0.15f } }), 112, 60, 0);

    for (int i = 0; i < 16; ++i)
    {
        // Even steps always play and take no draw; density only decides how many odd steps fill
        // the gaps.
        if (i % 2 != 0 && ! (run.u() < k * 0.8f))
            continue;
        const int base = i % 4 == 0 ? 95 : (i % 4 == 2 ? 75 : 55);
        run.write (Track::closedHat, i, jitterVelocity (run, base, 12));
    }
    fillByProbability (run, Track::openHat, probs ({ { 14, 0.2f } }), 85, 85, 0);

    // The bass doubles the kick, so the kick must be written first. Step 0 is a certain kick,
    // which gives at least one bass note.
    for (int i = 0; i < 16; ++i)
    {
        if (! run.isOn (Track::kick, i))
            continue;
        const bool slide = run.u() < 0.3f;
        const int note = pickNote (run, i);
        run.write (Track::bass, i, 110, note, i == 0, slide);
    }
    for (int i = 0; i < 16; ++i)
        if (run.u() < k * (i % 4 == 0 ? 0.25f : 0.08f))
            run.write (Track::fm, i, jitterVelocity (run, 88, 8), run.notes.riff[(size_t) (i % 8)]);
}

void PatternGenerator::writeJungle (Run& run)
{
    const float k = run.scale();

    fillByProbability (run, Track::kick, probs ({ { 0, 1 }, { 2, 0.35f }, { 10, 1 }, { 11, 0.3f }, { 15, 0.1f } }), 115,
                       90, 16);
    fillByProbability (run, Track::snare,
                       probs ({ { 4, 1 }, { 7, 0.4f }, { 9, 0.35f }, { 12, 1 }, { 14, 0.15f }, { 15, 0.4f } }), 110, 50,
                       0);
    for (int i = 0; i < 16; ++i)
    {
        const bool odd = i % 2 != 0;
        if (run.u() < k * (odd ? 0.3f : 0.85f))
            run.write (Track::closedHat, i, jitterVelocity (run, odd ? 55 : 80, 10));
    }
    fillByProbability (run, Track::openHat, probs ({ { 14, 0.3f } }), 90, 85, 0);

    // Step 0 has chance 1, so the pattern always opens with an accented bass note.
    constexpr std::pair<int, float> bassCandidates[] = { { 0, 1.0f }, { 6, 0.35f }, { 8, 0.75f }, { 11, 0.35f } };
    for (const auto& [step, chance] : bassCandidates)
    {
        if (! densityChance (run, chance))
            continue;
        const bool slide = run.u() < 0.4f;
        const int note = pickNote (run, step);
        run.write (Track::bass, step, jitterVelocity (run, 100, 6), note, step == 0, slide);
    }

    fillByProbability (run, Track::fm, probs ({ { 0, 0.45f }, { 8, 0.3f } }), 85, 80, 0);
    // fillByProbability wrote note 0, so this pass writes the hits again with their riff note:
    // step 0 takes entry 0, step 8 takes entry 4. Write replaces the whole step, so the velocity
    // becomes a plain 85.
    for (int i = 0; i < 16; ++i)
        if (run.isOn (Track::fm, i))
            run.write (Track::fm, i, 85, run.notes.riff[(size_t) (i / 2)]);

    // A sample with a single slice gets no hits here. Even steps always play, odd ones by chance.
    if (run.numSlices >= 2)
    {
        for (int i = 0; i < 16; ++i)
        {
            if (i % 2 != 0 && ! (run.u() < k * 0.3f))
                continue;
            // In 70 % of cases the slices run in order, one for every two steps: four slices give
            // 0, 0, 1, 1, 2, 2, 3, 3 and start over at step 8. The rest jump to a random slice.
            const int slice = run.u() < 0.3f ? run.random.nextInt (run.numSlices) : (i / 2) % run.numSlices;
            run.write (Track::slicer, i, jitterVelocity (run, i % 4 == 0 ? 105 : 85, 8), slice);
        }
    }
}

void PatternGenerator::writeBreakbeat (Run& run)
{
    const float k = run.scale();

    fillByProbability (run, Track::kick, probs ({ { 0, 1 }, { 6, 0.35f }, { 10, 1 }, { 13, 0.3f } }), 115, 95, 16);
    fillByProbability (run, Track::snare, probs ({ { 4, 1 }, { 7, 0.25f }, { 9, 0.2f }, { 12, 1 }, { 15, 0.3f } }), 108,
                       50, 0);
    for (int i = 0; i < 16; ++i)
    {
        if (i % 2 != 0 && ! (run.u() < k * 0.25f))
            continue;
        run.write (Track::closedHat, i, jitterVelocity (run, i % 4 == 2 ? 90 : 70, 10));
    }
    fillByProbability (run, Track::openHat, probs ({ { 14, 0.45f } }), 90, 90, 0);
    // An open hat on step 14 replaces the closed one, so this has to come after both hats are
    // written.
    if (run.isOn (Track::openHat, 14))
        run.clear (Track::closedHat, 14);

    for (int i = 0; i < 16; ++i)
    {
        // Kick steps always get a bass note and, as the test stops there, take no draw. Elsewhere
        // only the last step of a beat has a chance.
        const bool hit = run.isOn (Track::kick, i) || (i % 4 == 3 && run.u() < k * 0.3f);
        if (! hit)
            continue;
        const int note = pickNote (run, i);
        run.write (Track::bass, i, jitterVelocity (run, 98, 6), note, i == 0);
    }

    // As in Jungle, the fm hits are placed first and given their riff notes in a second pass.
    fillByProbability (run, Track::fm, probs ({ { 2, 0.3f }, { 7, 0.2f }, { 10, 0.3f }, { 15, 0.15f } }), 90, 88, 0);
    for (int i = 0; i < 16; ++i)
        if (run.isOn (Track::fm, i))
            run.write (Track::fm, i, 88, run.notes.riff[(size_t) (i % 8)]);
}

void PatternGenerator::writeSlicerHits (Run& run)
{
    for (int i = 0; i < 16; ++i)
    {
        if (! run.chance (run.scale() * (i % 4 == 2 ? 0.25f : 0.05f)))
            continue;
        // Indices above 63 do not fit the slicer's note range, so they all become slice 63.
        const int slice = juce::jmin (63, run.random.nextInt (run.numSlices));
        run.write (Track::slicer, i, jitterVelocity (run, 90, 10), slice);
    }
}

// Writes a rising snare roll over the end of the pattern and an open hat on step 14. It draws no
// random numbers, so switching it on leaves the rest of the pattern as it was.
void PatternGenerator::writeVariation (Run& run)
{
    // From step 12 the velocities are 60, 74, 88 and 102. From step 10 they go on to 116, and the
    // last, 130, is held at 127. Trap keeps only steps 12 and 14, so it has no accent on 15.
    const int start = run.genre == jungle || run.genre == breakbeat ? 10 : 12;
    for (int i = start; i < 16; ++i)
    {
        if (run.genre == trap && i % 2 != 0)
            continue;
        run.write (Track::snare, i, juce::jmin (127, 60 + 14 * (i - start)), 0, i == 15);
    }
    run.clear (Track::closedHat, 14);
    run.write (Track::openHat, 14, 100);
    if (run.genre == techno || run.genre == edm)
        run.clear (Track::kick, 14);
}

void PatternGenerator::writeNoteLengths (Run& run)
{
    const auto& rule = lengthRules[run.genre];
    for (int track : { (int) Track::bass, (int) Track::fm })
    {
        const bool isBass = track == Track::bass;
        for (int i = 0; i < 16; ++i)
        {
            auto step = run.store.getStep (run.pattern, track, i);
            if (! step.on)
                continue;

            // Changing a length does not move any note, so gaps found later in the loop are
            // unaffected.
            const int gap = run.store.stepsToNextNote (run.pattern, track, i);
            // The second draw happens only when the long length was not taken, so the number of
            // draws per note varies.
            const float r1 = run.u();
            int chosen;
            if (r1 < (isBass ? rule.bassLongP : rule.fmLongP))
                chosen = isBass ? rule.bassLong : rule.fmLong;
            else if (isBass)
                chosen = run.u() < rule.bassPickP ? rule.bassA : rule.bassB;
            else
                chosen = run.u() < rule.fmPickP ? rule.fmLong : rule.fmShort;

            // A note ends at the latest where the next one starts or the pattern ends: a Jungle
            // bass on step 0 asks for 8 steps but gets 6 if the next note is on step 6.
            step.length = juce::jmax (1, juce::jmin (gap, chosen));
            run.store.setStep (run.pattern, track, i, step);
        }
    }
}
} // namespace bv
