// The sound randomiser against its parameter state: fixed draws for a fixed random state,
// one gesture per parameter, values inside their ranges and draw bounds, only the asked
// voice touched, and missing parameters skipped without shifting later draws.
#include "RandomizerFixture.h"
#include "processor/SoundRandomizer.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using bv::SoundRandomizer;
using rtest::StateHost;

namespace
{
using Ids = std::vector<std::string>;

// Keys without their layer prefix: "type" becomes "kA_type" or "kB_type" in layerIds.
const Ids kickLayerKeys { "type", "level", "tune",  "decay", "pitch",  "pdecay", "tone",
                          "char", "click", "ctone", "drive", "cutoff", "reso" };

Ids layerIds (const char* prefix)
{
    Ids out;
    for (auto& k : kickLayerKeys)
        out.push_back (prefix + k);
    return out;
}

// These two belong to no single voice: only voice 6, which runs all the parts, is expected to set
// them.
const Ids kickMixIds { "kickMix", "kickAccent" };
const Ids bassIds { "bassOsc", "wobbleRate", "sawLevel",  "sawDetune",  "sawMix", "sawWidth", "subLevel", "subOctave",
                    "cutoff",  "resonance",  "envAmount", "envDecay",   "attack", "decay",    "sustain",  "release",
                    "glide",   "gate",       "bassDrive", "bassAccent", "duck",   "duckTime" };
const Ids snareIds { "snTune",   "snBodyDec", "snNoiseDec", "snTone",   "snSnappy",  "snPitch",    "snDrive",
                     "snAccent", "snSource",  "clapSpread", "clapTone", "clapDecay", "clapBalance" };
const Ids hatIds { "chTune", "ohTune", "chTone", "ohTone", "chMetal", "ohMetal", "chDecay", "ohDecay", "hatAccent" };
const Ids fmIds { "fmRatio",   "fmFine",    "fmIndex", "fmEnvAmt", "fmEnvDecay", "fmFeedback", "fmAttack", "fmDecay",
                  "fmSustain", "fmRelease", "fmGlide", "fmGate",   "fmDrive",    "fmCutoff",   "fmAccent" };

// The ids that a roll of this voice may set. A number outside 0 to 6 gives an empty set, which the
// gesture test reads as "nothing changes and nothing is drawn".
std::set<std::string> idsOfVoice (int voice)
{
    std::vector<Ids> parts;
    switch (voice)
    {
        case 0: parts = { layerIds ("kA_") }; break;
        case 1: parts = { layerIds ("kB_") }; break;
        case 2: parts = { bassIds }; break;
        case 3: parts = { snareIds }; break;
        case 4: parts = { hatIds }; break;
        case 5: parts = { fmIds }; break;
        case 6: parts = { layerIds ("kA_"), layerIds ("kB_"), kickMixIds, bassIds, snareIds, hatIds, fmIds }; break;
        default: break;
    }

    std::set<std::string> out;
    for (auto& p : parts)
        out.insert (p.begin(), p.end());
    return out;
}

/** The real value the parameter holds after being set to v. */
float stored (StateHost& host, const char* id, float v)
{
    // The trip to the 0 to 1 range and back applies the parameter's own clamping and snapping
    // without changing the host. The id must exist, as the pointer is used unchecked.
    auto* p = host.state.getParameter (id);
    return p->convertFrom0to1 (p->convertTo0to1 (v));
}

// The golden digests and next draws below hold for this seed only; another seed needs new ones.
constexpr juce::int64 seed = 20240611;
} // namespace

//==============================================================================
// The golden digests pin the order of draws. They were taken from this implementation
// after FollowsTheDrawFormulas and the bounds below had confirmed the draws themselves.
TEST (SoundRandomizer, GoldenDigestPerVoice)
{
    struct Case
    {
        int voice;
        const char* digest;
        int nextDraw; // the caller's random afterwards: pins how many draws were taken
    };

    // Voices 0 and 1 share the next draw 1834184954 although their digests differ: both kick
    // layers use up the same number of draws.
    const Case cases[] = {
        { 0, "4e1b770dad8df0f1", 1834184954 },  { 1, "9d326181d29bc09f", 1834184954 },
        { 2, "da893f4fdcd966f9", -566149293 },  { 3, "2d5b02c9522bb36e", -2083341922 },
        { 4, "5103897a39516958", -2026115398 }, { 5, "d71b69ea74bd2004", 1094287195 },
        { 6, "0a3ed315d25ba8ee", -327328432 },
    };

    for (auto& c : cases)
    {
        // The digest covers the whole layout, untouched defaults included. A new parameter, a
        // renamed id or a changed default therefore alters all seven digests, even when the draws
        // stay the same.
        StateHost host;
        juce::Random random (seed);
        SoundRandomizer::randomizeVoice (host.state, c.voice, random);
        // An extra draw at the end of a roll would leave the digest as it is, but it would shift
        // this number.
        const int next = random.nextInt();
        EXPECT_EQ (rtest::digest (host), c.digest) << "voice " << c.voice;
        EXPECT_EQ (next, c.nextDraw) << "voice " << c.voice;
    }
}

//==============================================================================
// A twin random replays the draws by hand: snare (lin, log, pick) and the hats'
// shared tune, tone and metal with the open hat's offsets.
TEST (SoundRandomizer, FollowsTheDrawFormulas)
{
    StateHost host;
    juce::Random random (seed), twin (seed);

    SoundRandomizer::randomizeSnare (host.state, random);
    SoundRandomizer::randomizeHats (host.state, random);

    // Each call takes one float from twin. lin spreads it evenly between a and b; lg spreads it
    // evenly in ratio, so a draw of 0.5 in lg (0.06, 0.4) gives 0.06 * sqrt (6.667), about 0.155.
    auto lin = [&] (float a, float b) { return a + (b - a) * twin.nextFloat(); };
    auto lg = [&] (float a, float b) { return a * std::pow (b / a, twin.nextFloat()); };

    struct Expect
    {
        const char* id;
        float value;
    };
    std::vector<Expect> expect;

    // The lines from here to hatAccent run in the order in which the randomiser draws. Moving one
    // hands its draw to another parameter and breaks every comparison between the two places.
    expect.push_back ({ "snTune", lin (-6, 6) });
    expect.push_back ({ "snBodyDec", lg (0.06f, 0.4f) });
    expect.push_back ({ "snNoiseDec", lg (0.08f, 0.6f) });
    expect.push_back ({ "snTone", lin (0.2f, 0.9f) });
    expect.push_back ({ "snSnappy", lin (0.25f, 0.9f) });
    expect.push_back ({ "snPitch", lin (0, 14) });
    expect.push_back ({ "snDrive", lin (0, 0.6f) });
    expect.push_back ({ "snAccent", lin (0.2f, 0.8f) });
    {
        // pick(5, 3, 2): the first index whose weight exceeds what is left of r.
        const int r = twin.nextInt (10);
        // Of the ten equally likely numbers, 0 to 4 give index 0, 5 to 7 give 1, and 8 and 9 give
        // 2. With r = 6, taking off the first weight leaves 1, which is below 3, so the pick is 1.
        expect.push_back ({ "snSource", (float) (r < 5 ? 0 : (r < 8 ? 1 : 2)) });
    }
    expect.push_back ({ "clapSpread", lin (0.15f, 0.85f) });
    expect.push_back ({ "clapTone", lin (0.2f, 0.8f) });
    expect.push_back ({ "clapDecay", lg (0.1f, 0.6f) });
    expect.push_back ({ "clapBalance", lin (0.3f, 0.7f) });

    // The three declarators are evaluated from left to right, so tune, tone and metal are drawn in
    // that order before any offset of the open hat.
    const float t = lin (-6, 6), c = lin (0.2f, 1), m = lin (0.1f, 0.95f);
    expect.push_back ({ "chTune", t });
    expect.push_back ({ "ohTune", t + lin (-1, 1) });
    expect.push_back ({ "chTone", c });
    // The offset can leave the legal range, hence the limit: 0.95 + 0.1 would be 1.05 and becomes
    // 1.
    expect.push_back ({ "ohTone", juce::jlimit (0.0f, 1.0f, c + lin (-0.15f, 0.15f)) });
    expect.push_back ({ "chMetal", m });
    expect.push_back ({ "ohMetal", juce::jlimit (0.0f, 1.0f, m + lin (-0.15f, 0.15f)) });
    expect.push_back ({ "chDecay", lg (0.02f, 0.12f) });
    expect.push_back ({ "ohDecay", lg (0.15f, 0.9f) });
    expect.push_back ({ "hatAccent", lin (0.2f, 0.8f) });

    // The drawn numbers are exact while the host holds them snapped to a step, so each expectation
    // goes through stored() first.
    for (auto& e : expect)
        EXPECT_NEAR (host.value (e.id), stored (host, e.id, e.value), 1e-5f) << e.id;

    EXPECT_EQ (random.nextInt(), twin.nextInt()) << "same number of draws";
}

//==============================================================================
TEST (SoundRandomizer, AllVoicesRunThePartsInOrder)
{
    StateHost all, parts;
    juce::Random a (seed), b (seed);

    SoundRandomizer::randomizeVoice (all.state, SoundRandomizer::voiceAll, a);

    // All parts share the one random b, so this order decides which draws each part gets. It has
    // to match the order inside randomizeVoice: both kick layers, the kick mix, bass, snare, hats,
    // FM.
    SoundRandomizer::randomizeKickLayer (parts.state, 0, b);
    SoundRandomizer::randomizeKickLayer (parts.state, 1, b);
    SoundRandomizer::randomizeKickMix (parts.state, b);
    SoundRandomizer::randomizeBass (parts.state, b);
    SoundRandomizer::randomizeSnare (parts.state, b);
    SoundRandomizer::randomizeHats (parts.state, b);
    SoundRandomizer::randomizeFm (parts.state, b);

    // The values are compared without tolerance, because both hosts should have gone through the
    // same arithmetic on the same draws.
    EXPECT_EQ (all.values(), parts.values());
    EXPECT_EQ (a.nextInt(), b.nextInt());
}

TEST (SoundRandomizer, TheSoundDependsOnlyOnTheRandomState)
{
    // A state that was already rolled (and a deck whose values differ) gets the same sound.
    StateHost fresh, used;
    juce::Random other (seed + 1);
    SoundRandomizer::randomizeVoice (used.state, SoundRandomizer::voiceAll, other);
    // Without this guard the test could pass emptily: had the first roll changed nothing, both
    // hosts would enter the second roll alike.
    ASSERT_NE (fresh.values(), used.values());

    juce::Random a (seed), b (seed);
    SoundRandomizer::randomizeVoice (fresh.state, SoundRandomizer::voiceAll, a);
    SoundRandomizer::randomizeVoice (used.state, SoundRandomizer::voiceAll, b);
    EXPECT_EQ (fresh.values(), used.values());
}

//==============================================================================
TEST (SoundRandomizer, EachVoiceSetsOnlyItsParametersOnceInOneGesture)
{
    // Voices 0 to 6 are known; -2, -1, 7 and 8 try two unknown numbers on either side.
    for (int voice = -2; voice <= 8; ++voice)
    {
        SCOPED_TRACE ("voice " + std::to_string (voice));
        StateHost host;
        const auto before = host.values();
        const auto expected = idsOfVoice (voice);

        // The log is declared after the host, so it is destroyed first and can still remove itself
        // from the host's parameters.
        rtest::EventLog log (host);
        juce::Random random (seed), twin (seed);
        SoundRandomizer::randomizeVoice (host.state, voice, random);

        const auto after = host.values();
        // The loop runs over every parameter of the host, not just the expected ones, so a stray
        // write to another voice is found as well.
        for (auto& [id, value] : after)
        {
            if (expected.count (id) != 0)
            {
                // Begin, one value change, end. A second write or a gesture opened twice would
                // make the text longer, and a parameter that was passed over leaves it empty.
                EXPECT_EQ (log.events[id], "bve") << id;
            }
            else
            {
                // A value set to what it already was would slip past the comparison of values
                // below, so the log has to be empty for this id too.
                EXPECT_EQ (log.events.count (id), 0u) << id << " saw " << log.events[id];
                EXPECT_EQ (value, before.at (id)) << id;
            }
        }

        if (expected.empty())
        {
            EXPECT_EQ (random.nextInt(), twin.nextInt()) << "no draws for an unknown voice";
        }
    }
}

TEST (SoundRandomizer, KickLayerOtherThanZeroIsLayerB)
{
    StateHost one, seven;
    juce::Random a (seed), b (seed);
    SoundRandomizer::randomizeKickLayer (one.state, 1, a);
    SoundRandomizer::randomizeKickLayer (seven.state, 7, b);
    // Both runs start from the same seed, so equal maps mean that layer 7 set the same parameters
    // from the same draws as layer 1.
    EXPECT_EQ (one.values(), seven.values());
}

//==============================================================================
// Over many random states: every value is legal for its parameter (inside the range,
// on its step, a whole choice index) and inside the bounds its draw allows.
TEST (SoundRandomizer, ValuesStayInsideTheirRangesAndDrawBounds)
{
    // The limits of one continuous draw. They are usually narrower than the parameter's own range,
    // which is checked separately.
    struct Bound
    {
        const char* id;
        float lo, hi;
        float alternative; // a fixed value the draw may give instead (NAN for none)
    };

    // NaN compares unequal to everything, itself included, so the code below asks isnan whether a
    // row has an alternative.
    const float none = std::numeric_limits<float>::quiet_NaN();
    // The open hat's limits follow from the closed hat's plus the offset: ohTune reaches 6 + 1 =
    // 7, ohTone starts at 0.2 - 0.15 = 0.05, and ohMetal would run from -0.05 to 1.1 but is held
    // to 0 and 1. The layers' pitch and reso are missing here because their limits depend on other
    // values; they are checked in the layer loop. A newly randomised parameter needs a row here or
    // in the table of choices, or only its legal range is checked.
    const Bound bounds[] = {
        { "kA_level", 0.6f, 1.0f, none },
        { "kB_level", 0.25f, 0.75f, none },
        { "kA_tune", -7, 7, none },
        { "kB_tune", -7, 7, none },
        { "kA_decay", 0.18f, 0.9f, none },
        { "kB_decay", 0.25f, 1.6f, none },
        { "kA_pdecay", 0.008f, 0.15f, none },
        { "kB_pdecay", 0.008f, 0.15f, none },
        { "kA_tone", 0.3f, 1, none },
        { "kB_tone", 0.3f, 1, none },
        { "kA_char", 0, 0.7f, none },
        { "kB_char", 0, 0.7f, none },
        { "kA_click", 0.05f, 0.8f, 0 },
        { "kB_click", 0.05f, 0.8f, 0 },
        { "kA_ctone", 0, 1, none },
        { "kB_ctone", 0, 1, none },
        { "kA_drive", 0, 0.5f, none },
        { "kB_drive", 0, 0.5f, none },
        { "kA_cutoff", 400, 12000, 20000 },
        { "kB_cutoff", 400, 12000, 20000 },
        { "kickMix", 0.3f, 0.7f, none },
        { "kickAccent", 0.2f, 0.8f, none },
        { "sawLevel", 0.2f, 0.8f, none },
        { "sawDetune", 0, 0.8f, none },
        { "sawMix", 0.2f, 0.8f, none },
        { "sawWidth", 0.2f, 1, none },
        { "subLevel", 0.4f, 1, none },
        { "cutoff", 150, 3000, none },
        { "resonance", 0, 0.75f, none },
        { "envAmount", 0, 0.8f, none },
        { "envDecay", 0.05f, 0.6f, none },
        { "attack", 0.0005f, 0.01f, none },
        { "decay", 0.08f, 0.8f, none },
        { "sustain", 0.2f, 1, none },
        { "release", 0.02f, 0.3f, none },
        { "glide", 0.01f, 0.12f, 0 },
        { "gate", 0.3f, 0.95f, none },
        { "bassDrive", 0, 0.5f, none },
        { "bassAccent", 0.2f, 0.8f, none },
        { "duck", 0.3f, 0.9f, none },
        { "duckTime", 0.06f, 0.3f, none },
        { "snTune", -6, 6, none },
        { "snBodyDec", 0.06f, 0.4f, none },
        { "snNoiseDec", 0.08f, 0.6f, none },
        { "snTone", 0.2f, 0.9f, none },
        { "snSnappy", 0.25f, 0.9f, none },
        { "snPitch", 0, 14, none },
        { "snDrive", 0, 0.6f, none },
        { "snAccent", 0.2f, 0.8f, none },
        { "clapSpread", 0.15f, 0.85f, none },
        { "clapTone", 0.2f, 0.8f, none },
        { "clapDecay", 0.1f, 0.6f, none },
        { "clapBalance", 0.3f, 0.7f, none },
        { "chTune", -6, 6, none },
        { "ohTune", -7, 7, none },
        { "chTone", 0.2f, 1, none },
        { "ohTone", 0.05f, 1, none },
        { "chMetal", 0.1f, 0.95f, none },
        { "ohMetal", 0, 1, none },
        { "chDecay", 0.02f, 0.12f, none },
        { "ohDecay", 0.15f, 0.9f, none },
        { "hatAccent", 0.2f, 0.8f, none },
        { "fmFine", -15, 15, 0 },
        { "fmIndex", 0, 3.5f, none },
        { "fmEnvAmt", 0, 7, none },
        { "fmEnvDecay", 0.03f, 0.8f, none },
        { "fmFeedback", 0, 0.5f, none },
        { "fmAttack", 0.0005f, 0.03f, none },
        { "fmDecay", 0.08f, 1, none },
        { "fmSustain", 0, 0.8f, none },
        { "fmRelease", 0.03f, 0.5f, none },
        { "fmGlide", 0.01f, 0.12f, 0 },
        { "fmGate", 0.25f, 0.9f, none },
        { "fmDrive", 0, 0.4f, none },
        { "fmCutoff", 600, 12000, 20000 },
        { "fmAccent", 0.2f, 0.8f, none },
    };

    // Choice picks: which indices the weights allow.
    const std::map<std::string, std::vector<bool>> allowed {
        { "kA_type", { true, true, false, true } },
        { "kB_type", { true, true, true, true } },
        { "bassOsc", std::vector<bool> (7, true) },
        { "wobbleRate", { false, true, true, true, true, true, true, false } },
        { "subOctave", { true, true, false } },
        { "snSource", { true, true, true } },
        { "fmRatio", std::vector<bool> (10, true) },
    };

    std::map<std::string, std::set<int>> seenChoices;
    std::map<std::string, int> seenAlternative;

    // One host serves all the rolls. Each roll sets every touched parameter again, so nothing
    // checked below is left over from the roll before.
    StateHost host;
    const auto touched = idsOfVoice (SoundRandomizer::voiceAll);

    // Small seeds give a small first draw, so the states come from a seeded sequence.
    juce::Random seeds (seed);
    // The seed sequence is fixed, so the same 400 sounds come up in every run and the counts at
    // the end do not vary by chance.
    for (int s = 0; s < 400; ++s)
    {
        // The "seed" in the failure messages is the loop number s, not this 64-bit value. To
        // replay a failing roll, take s + 1 numbers from seeds and use the last.
        juce::Random random (seeds.nextInt64());
        SoundRandomizer::randomizeVoice (host.state, SoundRandomizer::voiceAll, random);

        for (auto* p : host.ranged())
        {
            const auto id = p->getParameterID().toStdString();
            if (touched.count (id) == 0)
                continue;

            const float v = p->convertFrom0to1 (p->getValue());
            const auto& range = p->getNormalisableRange();
            ASSERT_GE (v, range.start) << id;
            ASSERT_LE (v, range.end) << id;
            ASSERT_EQ (range.snapToLegalValue (v), v) << id << " off its step";
            // An interval of 0 marks a continuous range, which has no steps and would make the
            // division below meaningless.
            if (range.interval > 0)
            {
                // With a start of 0 and a step of 0.1, a value of 0.25 would be 2.5 steps and
                // fail. The tolerance only absorbs the rounding of the division.
                const float steps = (v - range.start) / range.interval;
                ASSERT_NEAR (steps, std::round (steps), 1e-3f) << id;
            }

            if (auto it = allowed.find (id); it != allowed.end())
            {
                const int index = (int) v;
                // The cast cuts off any fraction, so 1.6 would pass as index 1 if this line did
                // not compare it with the value.
                ASSERT_EQ ((float) index, v) << id;
                // at() throws for an index beyond the table, where plain indexing would read past
                // its end.
                ASSERT_TRUE (it->second.at ((size_t) index)) << id << " picked " << index;
                seenChoices[id].insert (index);
            }
        }

        for (auto& b : bounds)
        {
            const float v = host.value (b.id);
            // The alternative may lie outside the drawn limits, as 20000 does for a cutoff drawn
            // up to 12000, so it skips the checks below. For fmFine it lies inside -15 to 15, so a
            // drawn value that lands on 0 is counted as the alternative too.
            if (! std::isnan (b.alternative) && v == b.alternative)
            {
                ++seenAlternative[b.id];
                continue;
            }
            // Tolerance: half the parameter's step, or float rounding through the skew.
            const float tolerance =
                0.5f * host.state.getParameter (b.id)->getNormalisableRange().interval + 1e-5f * std::abs (b.hi);
            // For kA_cutoff the rounding part of the tolerance is 12000 * 1e-5 = 0.12; for snTune,
            // with its step of 0.01, the half step adds 0.005.
            ASSERT_GE (v, b.lo - tolerance) << b.id << " seed " << s;
            ASSERT_LE (v, b.hi + tolerance) << b.id << " seed " << s;
        }

        for (const char* layer : { "kA_", "kB_" })
        {
            const std::string l (layer);
            // A sample layer gets a small pitch sweep.
            const float pitch = host.value (l + "pitch");
            // The two limits overlap on purpose of the ranges: a pitch of 8 is legal for either
            // kind of layer, 4 only for type 0 and 20 only for the others.
            if (host.value (l + "type") == 0.0f)
                ASSERT_LE (pitch, 12.0f) << l << " seed " << s;
            else
                ASSERT_GE (pitch, 6.0f) << l << " seed " << s;
            ASSERT_LE (pitch, 42.0f);
            // An open filter gets little resonance.
            ASSERT_LE (host.value (l + "reso"), host.value (l + "cutoff") >= 20000.0f ? 0.15f : 0.5f)
                << l << " seed " << s;
        }

        // The open hat stays close to the closed one.
        ASSERT_NEAR (host.value ("ohTune"), host.value ("chTune"), 1.01f);
        // The largest offset is 0.15, and the extra 0.001 leaves room for rounding both values.
        // Limiting the open hat to 0 and 1 can only bring it nearer to the closed one.
        ASSERT_NEAR (host.value ("ohTone"), host.value ("chTone"), 0.151f);
        ASSERT_NEAR (host.value ("ohMetal"), host.value ("chMetal"), 0.151f);
    }

    // This works in both directions: each allowed index must have come up at least once, and each
    // excluded one, such as index 2 of kA_type, not at all.
    for (auto& [id, ok] : allowed)
        for (size_t i = 0; i < ok.size(); ++i)
            EXPECT_EQ (seenChoices[id].count ((int) i) != 0, ok[i]) << id << " index " << i;

    // Each fixed alternative comes up, and so does the drawn range (bounded away from always).
    for (auto& b : bounds)
        if (! std::isnan (b.alternative))
        {
            // Of 400 rolls, 40 and 360 are a tenth and nine tenths. An alternative that did not
            // come up has no entry yet; the lookup then creates it as 0, which fails here.
            EXPECT_GT (seenAlternative[b.id], 40) << b.id;
            EXPECT_LT (seenAlternative[b.id], 360) << b.id;
        }
}

//==============================================================================
TEST (SoundRandomizer, SetParameterSnapsClampsAndUsesOneGesture)
{
    struct Case
    {
        const char* id;
        float value;
        float expected;
    };

    // Values are given in the parameter's real units, not as 0 to 1. For snTune, 3.14159 lies
    // nearest to 314 steps of 0.01, so 3.14 is kept.
    const Case cases[] = {
        { "snTune", 3.14159f, 3.14f }, // step 0.01
        { "kA_pitch", 12.34f, 12.3f }, // step 0.1
        { "kA_tune", 99.0f, 24.0f }, // clamped to the range
        { "sawLevel", -0.5f, 0.0f },   { "snSource", 1.6f, 2.0f }, // choice index rounds
        { "bassOsc", 99.0f, 6.0f }, // and stays in its list
        { "kA_type", -3.0f, 0.0f },    { "kA_cutoff", 20000.0f, 20000.0f },
        { "kA_decay", 0.3f, 0.3f }, // continuous, through the skew
    };

    for (auto& c : cases)
    {
        // A new host and log for each case let the size check below mean that this one parameter
        // alone was touched.
        StateHost host;
        rtest::EventLog log (host);
        SoundRandomizer::setParameter (host.state, c.id, c.value);
        EXPECT_NEAR (host.value (c.id), c.expected, 1e-4f) << c.id;
        // The size is read before the lookup in the next line, since operator[] adds an empty
        // entry for an id that was not seen.
        EXPECT_EQ (log.events.size(), 1u) << c.id;
        EXPECT_EQ (log.events[c.id], "bve") << c.id;
    }
}

TEST (SoundRandomizer, SetParameterWithAMissingIdDoesNothing)
{
    StateHost host;
    const auto before = host.values();
    rtest::EventLog log (host);

    SoundRandomizer::setParameter (host.state, "noSuchParameter", 0.5f);
    SoundRandomizer::setParameter (host.state, "", 0.5f);

    // An unknown id must not even open a gesture, so the log is checked as well as the values.
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (host.values(), before);
}

// A state without some of the parameters still takes their draws, so every other
// parameter gets the value it gets in the full state. "kA_type" is left out too: the
// layer's pitch still follows the drawn type.
TEST (SoundRandomizer, MissingParametersAreSkippedWithTheirDrawsOnly)
{
    // The list mixes the kinds of draw: weighted choices, draws with a fixed alternative such as
    // glide, and ohTune, which is an offset from another value.
    const std::set<std::string> leftOut { "kA_type", "kB_cutoff", "glide",  "subOctave", "snSource",
                                          "ohTune",  "fmRatio",   "fmFine", "fmCutoff" };
    StateHost full, partial (rtest::layoutWithout (leftOut));
    // A misspelt id would leave out nothing and weaken the test unnoticed; here it shows as a
    // difference of fewer than nine parameters.
    ASSERT_EQ (partial.getParameters().size(), full.getParameters().size() - (int) leftOut.size());

    rtest::EventLog log (partial);
    juce::Random a (seed), b (seed);
    SoundRandomizer::randomizeVoice (full.state, SoundRandomizer::voiceAll, a);
    SoundRandomizer::randomizeVoice (partial.state, SoundRandomizer::voiceAll, b);

    const auto fullValues = full.values();
    // One draw missed or added for an absent parameter would shift those after it, so a mismatch
    // usually first appears just behind the id that caused it.
    for (auto& [id, value] : partial.values())
        EXPECT_EQ (value, fullValues.at (id)) << id;
    for (auto& id : leftOut)
        EXPECT_EQ (log.events.count (id), 0u);
    // This also covers the draws after the last parameter that both hosts have.
    EXPECT_EQ (a.nextInt(), b.nextInt());
}

TEST (SoundRandomizer, RollsTheProcessorsOwnState)
{
    auto processor = bvtest::makePlugin();
    // getValue() gives the normalised 0 to 1 value, good enough for telling whether something
    // moved; the limits below need the real value.
    const auto before = processor->getParameterState().getParameter ("kA_level")->getValue();
    const auto kbBefore = processor->getParameterState().getParameter ("kB_level")->getValue();

    juce::Random random (seed);
    SoundRandomizer::randomizeVoice (processor->getParameterState(), SoundRandomizer::voiceKickA, random);

    // The raw parameter value is the real one, held in an atomic, so it can be compared with the
    // 0.6 to 1 that the level draw allows.
    const float level = processor->getParameterState().getRawParameterValue ("kA_level")->load();
    EXPECT_NE (processor->getParameterState().getParameter ("kA_level")->getValue(), before);
    EXPECT_GE (level, 0.6f);
    EXPECT_LE (level, 1.0f);
    // Layer B keeps its level, which shows that the roll stayed within the asked voice in a full
    // processor too.
    EXPECT_EQ (processor->getParameterState().getParameter ("kB_level")->getValue(), kbBefore);
}
