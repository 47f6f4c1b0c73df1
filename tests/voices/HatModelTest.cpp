// The hi-hat against its plain form: six squares, each with its own phase, summed with
// the noise and filtered sample by sample. The voice steps the six phases side by side
// with the same operations, so the two give the same bits.
#include "DrumTestSupport.h"

#include "engine/voices/HatVoice.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace bv::dsp;
using namespace drumtest;

namespace
{
struct HatModel
{
    // The phases, noise and filters run on from hit to hit, since trigger leaves them alone.
    // Restarting them would part the model from the voice at the second hit.
    float phases[6] {};
    float ampEnv = 0.0f, velocityGain = 1.0f;
    bool choked = false;
    int sampleCount = 0;
    Noise noise;
    HitTail tail;
    Svf bandPass, highPass;

    void trigger (float velocity, bool accent, const HatSettings& s)
    {
        tail.retrigger (fs);
        velocityGain = accent ? velocity * (1.0f + 0.5f * s.accent) : velocity;
        ampEnv = 1.0f;
        choked = false;
        sampleCount = 0;
    }

    void render (float* out, int n, const HatSettings& s)
    {
        // Returning here advances neither phases nor noise, so the next hit picks them up where
        // the last sounding block left them.
        if (! tail.begin (n, ampEnv < HitTail::silence))
            return;
        constexpr float hz[6] = { 205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f };
        const float t = 1.6f * semitoneRatio (s.tune);
        const float decay = decayCoef (s.decay, fs), chokeCoef = decayCoef (0.012, fs);
        const float fh = 5500.0f * std::exp2 (1.2f * s.tone);
        bandPass.setParameters (fh, 1.1f, fs);
        highPass.setParameters (0.65f * fh, 0.7f, fs);
        const float ramp = std::max (1.0f, 0.0003f * (float) fs);
        for (int i = 0; i < n; ++i)
        {
            float sq = 0.0f;
            for (int k = 0; k < 6; ++k)
            {
                // Holding the step to 0.45 keeps the phase below 1.45, so one subtraction always
                // brings it back under 1.
                phases[k] += std::min (t * hz[k] / (float) fs, 0.45f);
                if (phases[k] >= 1.0f)
                    phases[k] -= 1.0f;
                sq += phases[k] < 0.5f ? 1.0f : -1.0f;
            }
            // The noise is drawn even at metal 1, where its weight is 0, so its sequence moves on
            // by one value per sample whatever the mix. Dividing by 6 keeps the squares within -1
            // to 1.
            bandPass.tick (noise.next() * (1.0f - s.metal) + sq / 6.0f * s.metal);
            highPass.tick (bandPass.band);
            // The first sample after a trigger has gain 0; at 44100 Hz the ramp would be 13.23
            // samples long, reaching 1 at count 14.
            const float fade = std::min ((float) sampleCount / ramp, 1.0f);
            tail.write (out[i], fade * highPass.high * ampEnv * (velocityGain * 2.2f * s.gain));
            ++sampleCount;
            ampEnv *= choked ? chokeCoef : decay;
        }
    }
};
} // namespace

TEST (HatVoice, SameBitsAsItsPlainPerSampleForm)
{
    for (const float metal : { 0.0f, 0.6f, 1.0f })
    {
        HatSettings s;
        s.metal = metal;
        s.tune = 3.0f;
        s.decay = 0.2f;
        HatVoice voice;
        voice.prepare (fs);
        HatModel model;
        // A hit, another while it rings (the de-click), then a choke.
        const auto [fast, plain] = renderSideBySide (
            30000, { 0, 6000, 9000 }, [&] (float* out, int m) { voice.render (out, m, s); },
            [&] (float* out, int m) { model.render (out, m, s); },
            [&] (int at) {
                // The choke is no new hit: both sides just switch to the faster decay, and trigger
                // is not called.
                if (at == 9000)
                {
                    voice.choke();
                    model.choked = true;
                    return;
                }
                voice.trigger (0.9f, at > 0, s);
                model.trigger (0.9f, at > 0, s);
            });
        EXPECT_EQ (bvtest::firstDifference (fast, plain), fast.size()) << metal;
        // Two silent outputs would also agree bit for bit, so the model must be heard as well.
        EXPECT_GT (peak (plain), 0.1f) << metal;
    }
}
