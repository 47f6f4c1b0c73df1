// The generator's draw order, replayed independently: an EDM pattern written
// step by step from the documented rules, on a twin of the caller's random and
// a harmony random of its own, must match the generated one word for word and
// leave both randoms at the same point.

#include "engine/sequencing/PatternGenerator.h"
#include "engine/Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using bv::PatternStore;
using bv::Step;

namespace
{
// Rebuilds one EDM pattern from a random in the same state as the generator's. The order of draws
// is the contract here: an extra, dropped or swapped draw shifts every later value.
class EdmReplay
{
public:
    EdmReplay (juce::Random& twin, const bv::GeneratorSettings& s)
        : r (twin), d (std::clamp (s.density, 0.0f, 1.0f)), slices (s.numSlices), variation (s.variation)
    {
        // The harmony comes from a random of its own, so the twin is not advanced here. The cast
        // makes a negative seed a large positive one: -5 becomes 4294967291.
        makeHarmony ((uint32_t) s.seed);
    }

    // Meant for one call per object: it advances the twin and writes into p without clearing it
    // first.
    std::array<std::array<Step, 16>, 7> play()
    {
        // Density 0 still leaves a scale of 0.35, and density 1 gives 1.25. The chance of an even
        // FM step therefore runs from 0.2625 to 0.9375.
        const float scale = 0.9f * d + 0.35f;
        fill (bv::kick, { 0, 4, 8, 12 }, 118, 4);
        fill (bv::snare, { 4, 12 }, 110, 0);
        fill (bv::openHat, { 2, 6, 10, 14 }, 100, 0);
        // Needs the open hats in place. On their four steps the test stops before u(), so only the
        // other twelve steps draw a chance, and only a hit draws a velocity.
        for (int i = 0; i < 16; ++i)
            if (! p[bv::openHat][(size_t) i].on && u() < scale * 0.5f)
                write (bv::closedHat, i, jitter (60, 10), 0);
        for (int i : { 2, 6, 10, 14 })
            write (bv::bass, i, jitter (105, 5), roots[(size_t) i / 4]);
        // These bass notes have the fixed velocity 80, so a hit costs no draw beyond its chance.
        for (int i : { 3, 7, 11, 15 })
            if (u() < scale * 0.25f)
                write (bv::bass, i, 80, roots[(size_t) i / 4]);
        int fmHits = 0;
        for (int i = 0; i < 16; ++i)
            if (u() < scale * (i % 2 == 1 ? 0.45f : 0.75f))
            {
                // The riff moves on per note played, not per step: the third hit takes riff[2]
                // wherever it falls.
                const int note = riff[(size_t) (fmHits++ % 8)];
                write (bv::fm, i, jitter (i % 4 == 0 ? 100 : 82, 6), note, i % 8 == 0);
            }

        if (slices > 0)
            for (int i = 0; i < 16; ++i)
                if (u() < scale * (i % 4 == 2 ? 0.25f : 0.05f))
                {
                    // The slice is drawn before the velocity, and the local keeps that order. With
                    // 80 slices the draw gives 0 to 79, and 63 and above all become 63.
                    const int slice = std::min (63, r.nextInt (slices));
                    write (bv::slicer, i, jitter (90, 10), slice);
                }

        // The fill draws nothing but overwrites steps, so it has to follow the drum writes above.
        // Its snares have velocities 60, 74, 88 and 102.
        if (variation)
        {
            for (int i = 12; i < 16; ++i)
                write (bv::snare, i, std::min (127, 60 + 14 * (i - 12)), 0, i == 15);
            p[bv::closedHat][14] = Step {};
            write (bv::openHat, 14, 100, 0);
            p[bv::kick][14] = Step {};
        }

        // EDM's lengths: bass 2 and FM 1 whatever the draws, which are made all the same.
        for (auto [track, chosen] : { std::pair { (int) bv::bass, 2 }, std::pair { (int) bv::fm, 1 } })
            for (int i = 0; i < 16; ++i)
                if (p[(size_t) track][(size_t) i].on)
                {
                    // Finds the next note or the pattern end. With bass on steps 2, 3 and 6, step
                    // 2 is cut to length 1 while step 3 gets its full 2.
                    int next = i + 1;
                    while (next < 16 && ! p[(size_t) track][(size_t) next].on)
                        ++next;
                    u();
                    u();
                    p[(size_t) track][(size_t) i].length = std::max (1, std::min (next - i, chosen));
                }
        return p;
    }

private:
    float u() { return r.nextFloat(); }

    // One draw per call, both ends included: base 60 and range 10 give 50 to 70.
    int jitter (int base, int range) { return std::clamp (base - range + r.nextInt (2 * range + 1), 1, 127); }

    void write (int track, int step, int velocity, int note, bool accent = false)
    {
        Step s;
        s.on = true;
        s.accent = accent;
        s.velocity = velocity;
        // Only the melodic tracks are limited to two octaves either way. A slicer note is a slice
        // index and may go up to 63.
        s.note = track == bv::bass || track == bv::fm ? std::clamp (note, -24, 24) : note;
        p[(size_t) track][(size_t) step] = s;
    }

    // Every listed step is sure (probability 1): no chance drawn, one velocity draw each.
    void fill (int track, std::initializer_list<int> steps, int velocity, int accentEvery)
    {
        // An accentEvery of 0 means no accents, and testing it first avoids a modulo by zero.
        for (int i : steps)
            write (track, i, jitter (velocity, 6), 0, accentEvery > 0 && i % accentEvery == 0);
    }

    void makeHarmony (uint32_t seed)
    {
        juce::Random h ((juce::int64) seed);
        const std::array<int, 7> minor { 0, 2, 3, 5, 7, 8, 10 };
        // The first root stays 0 and costs no draw. Each other root uses one, two or four draws,
        // depending on the branch taken.
        for (size_t b = 1; b < 4; ++b)
        {
            if (h.nextFloat() < 0.45f)
                roots[b] = 0;
            else if (h.nextFloat() < 0.25f)
                roots[b] = 12;
            else
            {
                // Drawn in its own statement because C++ does not fix the order of the two
                // operands below. Index 4 with down set gives 7 - 12 = -5.
                const bool down = h.nextBool();
                roots[b] = minor[(size_t) h.nextInt (7)] - (down ? 12 : 0);
            }
        }
        const std::array<int, 5> candidates { 0, 2, 3, 5, 7 };
        for (auto& v : riff)
        {
            if (h.nextFloat() < 0.4f)
            {
                v = 0;
                continue;
            }
            v = candidates[(size_t) h.nextInt (5)];
            // A candidate of 0 skips the octave draw, so a riff note costs one, two or three
            // draws.
            if (v != 0 && h.nextFloat() < 0.35f)
                v -= 12;
        }
    }

    // A reference, so the test can see afterwards how far the twin has advanced.
    juce::Random& r;
    float d;
    int slices;
    bool variation;
    std::array<int, 4> roots {};
    std::array<int, 8> riff {};
    std::array<std::array<Step, 16>, 7> p {};
};
} // namespace

TEST (PatternGeneratorReplay, EdmFollowsTheDocumentedDrawOrder)
{
    struct Case
    {
        juce::int64 callerSeed;
        float density;
        bool variation;
        int numSlices;
        int seed;
    };
    // Includes densities at 0 and above 1, a negative and a zero seed, one slice, and more slices
    // than the 64 a note can address.
    const Case cases[] = {
        { 1, 0.6f, false, 0, 77 },    { 2024, 0.3f, true, 5, 77 },  { 99991, 1.0f, false, 80, -5 },
        { 7, 0.0f, true, 1, 123456 }, { 31337, 1.7f, true, 12, 0 }, { 555, 0.85f, false, 3, 7919 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.callerSeed);
        bv::GeneratorSettings s;
        s.genre = bv::PatternGenerator::edm;
        s.density = c.density;
        s.variation = c.variation;
        s.numSlices = c.numSlices;
        s.seed = c.seed;

        PatternStore store;
        juce::Random random (c.callerSeed), twin (c.callerSeed);
        bv::PatternGenerator().generate (store, 2, s, random);
        const auto expected = EdmReplay (twin, s).play();

        for (int t = 0; t < 7; ++t)
            for (int i = 0; i < 16; ++i)
            {
                const auto got = PatternStore::unpackStep (store.getWord (2, t, i));
                const auto& want = expected[(size_t) t][(size_t) i];
                EXPECT_TRUE (got == want) << "track " << t << " step " << i << ": on " << got.on << "/" << want.on
                                          << " vel " << got.velocity << "/" << want.velocity << " note " << got.note
                                          << "/" << want.note << " len " << got.length << "/" << want.length;
            }
        // One more draw from each shows whether both consumed the same number, which equal steps
        // alone would not prove.
        EXPECT_EQ (random.nextInt(), twin.nextInt()) << "the randoms drifted apart";
    }
}
