// The snare and clap against their plain form: the noise filters, the clap's bursts,
// the body's two swept sines, the mix and the drive worked sample by sample in the
// order the sound takes. The voice works them a run at a time and several samples at
// once, with the same operations in the same order, so the two give the same bits.
#include "DrumTestSupport.h"

#include "engine/voices/SnareVoice.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace bv::dsp;
using namespace drumtest;

namespace
{
// Envelopes, phases, filter states and the noise generator carry over between render calls, while
// coefficients are worked out again in each call. A new trigger leaves the filters and the noise
// running, so model and voice must get the same sequence of triggers and renders from construction
// on to stay bit-equal.
struct SnareModel
{
    float bodyEnv = 0.0f, noiseEnv = 0.0f, pitchEnv = 0.0f, velocityGain = 1.0f, accentGain = 1.0f;
    float phase1 = 0.0f, phase2 = 0.0f;
    HitTail tail;
    int sampleCount = 0;
    Noise noise;
    Svf noiseHighPass, noiseLowPass, clapBandPass, clapHighPass;
    bool clapActive = false;
    int clapCount = 0, clapIndex = 0;
    float burstEnv = 0.0f, tailEnv = 0.0f;

    void trigger (float velocity, bool accent, const SnareSettings& s)
    {
        tail.retrigger (fs);
        // The accent raises the whole hit ahead of the saturation, and accentGain raises only the
        // snare noise on top of that.
        velocityGain = accent ? velocity * (1.0f + 0.5f * s.accent) : velocity;
        accentGain = accent ? 1.0f + 0.6f * s.accent : 1.0f;
        phase1 = phase2 = 0.0f;
        sampleCount = clapCount = clapIndex = 0;
        burstEnv = tailEnv = 0.0f;
        bodyEnv = noiseEnv = pitchEnv = 1.0f;
        // Set for every source, even the snare alone: the clap draws from the shared noise
        // generator, so leaving it out would change the noise the snare gets.
        clapActive = true;
    }

    void render (float* out, int n, const SnareSettings& s)
    {
        const float silence = HitTail::silence;
        if (! tail.begin (n, bodyEnv < silence && noiseEnv < silence && ! clapActive))
            return;
        const float fsf = (float) fs;
        float snareGain = 1.0f, clapGain = 0.0f;
        if (s.source == 1)
        {
            snareGain = 0.0f;
            clapGain = 1.0f;
        }
        else if (s.source == 2)
        {
            // Both parts are at full level at balance 0.5, and moving away from it lowers only
            // one: 0.75 gives snare 0.5 and clap 1.
            snareGain = std::min (1.0f, 2.0f * (1.0f - s.clapBalance));
            clapGain = std::min (1.0f, 2.0f * s.clapBalance);
        }
        const int spacing = std::max (8, (int) ((s.clapSpread * 0.012 + 0.006) * fs));
        // Each of the first three bursts falls 60 dB in 0.9 of the spacing, so it has nearly gone
        // when the next one starts; the last one takes 30 ms.
        const float burstCoef = decayCoef (0.9 * spacing / fs, fs), lastBurstCoef = decayCoef (0.03, fs);
        const float tailCoef = decayCoef (s.clapDecay, fs);
        const float clapFreq = 700.0f * std::exp2 (2.1f * s.clapTone);
        clapBandPass.setParameters (clapFreq, 1.6f, fs);
        clapHighPass.setParameters (0.45f * clapFreq, 0.7f, fs);
        const float fa = 180.0f * semitoneRatio (s.tune), fb = 1.78f * fa;
        const float bodyCoef = decayCoef (s.bodyDecay, fs), noiseCoef = decayCoef (s.noiseDecay, fs);
        const float pitchCoef = decayCoef (0.025, fs);
        const float noiseFreq = 1800.0f * std::exp2 (2.8f * s.tone);
        noiseHighPass.setParameters (0.22f * noiseFreq, 0.7f, fs);
        noiseLowPass.setParameters (noiseFreq, 0.8f, fs);
        const float kd = 5.0f * s.drive + 1.0f;
        // Undoes the saturation's level at input 1, so that input comes out at 0.8 x gain for any
        // drive. The order of the operations matters for equal bits.
        const float outGain = 1.0f / fastTanh (kd) * s.gain * 0.8f;
        const float noiseLevel = (1.1f * s.snappy + 0.25f) * accentGain;
        // Snappy trades body for noise: from 0 to 1 the body goes from 1 to 0.45 and the
        // unaccented noise from 0.25 to 1.35.
        const float bodyLevel = 1.0f - 0.55f * s.snappy;
        // Fade-in length of the snare part, about 17.6 samples at 44100. It starts from exactly 0;
        // the clap is not faded.
        const float ramp = std::max (1.0f, 0.0004f * fsf);
        constexpr float burstLevels[4] { 0.75f, 0.9f, 0.8f, 1.0f };

        for (int i = 0; i < n; ++i)
        {
            float signal = 0.0f;
            if (snareGain != 0.0f)
            {
                noiseHighPass.tick (noise.next());
                noiseLowPass.tick (noiseHighPass.high);
                const float noisePart = noiseEnv * noiseLowPass.low * noiseLevel;
                // The pitch setting is in semitones: 12 starts the body an octave up, and it
                // settles to the tuned pitch as pitchEnv falls.
                const float r = fastExp2 (pitchEnv * s.pitch / 12.0f);
                phase1 += r * fa / fsf;
                if (phase1 >= 1.0f)
                    phase1 -= 1.0f;
                phase2 += r * fb / fsf;
                if (phase2 >= 1.0f)
                    phase2 -= 1.0f;
                const float body = 0.35f * fastSin (twoPi * phase2) + 0.65f * fastSin (twoPi * phase1);
                const float fade = std::min ((float) sampleCount / ramp, 1.0f);
                signal = (body * bodyEnv * bodyLevel + noisePart) * fade * snareGain;
            }
            else
            {
                // The draw is made even though its value is unused, so the clap gets the same
                // noise as when the snare sounds.
                noise.next();
            }
            if (clapActive)
            {
                // At most one burst starts per sample. With >= rather than ==, a burst whose start
                // has already passed because the spacing shrank still plays, and the remaining
                // ones follow.
                if (clapIndex < 4 && clapCount >= clapIndex * spacing)
                {
                    burstEnv = burstLevels[clapIndex];
                    if (clapIndex == 3)
                        tailEnv = 1.0f;
                    ++clapIndex;
                }
                // Second draw of the sample, after the snare's; swapping the two would change both
                // sounds.
                clapBandPass.tick (noise.next());
                clapHighPass.tick (clapBandPass.band);
                ++clapCount;
                signal += (0.55f * tailEnv + burstEnv) * clapHighPass.high * 2.6f * clapGain;
                tailEnv *= tailCoef;
                burstEnv *= clapIndex < 4 ? burstCoef : lastBurstCoef;
                // The index test keeps the clap alive between bursts, where tailEnv is still 0 and
                // burstEnv may be very low.
                if (clapIndex >= 4 && burstEnv < silence && tailEnv < silence)
                    clapActive = false;
            }
            ++sampleCount;
            // The envelopes fall in clap-only mode too, so a later switch to the snare finds them
            // at the hit's current level.
            pitchEnv *= pitchCoef;
            bodyEnv *= bodyCoef;
            noiseEnv *= noiseCoef;
            tail.write (out[i], fastTanh (signal * velocityGain * kd) * outGain);
        }
    }
};
} // namespace

TEST (SnareVoice, SameBitsAsItsPlainPerSampleForm)
{
    for (const int source : { 0, 1, 2 })
    {
        SnareSettings s;
        s.source = source;
        s.drive = 0.7f;
        s.tune = -2.0f;
        s.pitch = 12.0f;
        SnareVoice voice;
        voice.prepare (fs);
        // Created anew for each source along with the voice, so both start from the same noise and
        // filter states.
        SnareModel model;
        // A hit, and an accented one while it rings (the de-click).
        const auto [fast, plain] = renderSideBySide (
            30000, { 0, 7000 }, [&] (float* out, int m) { voice.render (out, m, s); },
            [&] (float* out, int m) { model.render (out, m, s); },
            [&] (int at) {
                voice.trigger (0.9f, at > 0, s);
                model.trigger (0.9f, at > 0, s);
            });
        EXPECT_EQ (bvtest::firstDifference (fast, plain), fast.size()) << "source " << source;
        // Two silent outputs would also be equal, so the hit must be audible.
        EXPECT_GT (peak (plain), 0.1f) << "source " << source;
    }
}
