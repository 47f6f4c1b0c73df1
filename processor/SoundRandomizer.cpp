/*
 * Gives a voice a new sound by drawing its parameters at random within fixed bounds.
 * randomizeVoice chooses the routine for a voice; the routine wraps the caller's random in a
 * short-lived Draw, shapes each draw into a value (linear, logarithmic, weighted index or yes/no)
 * and hands it to setParameter, which writes it to the parameter state. As the routines advance
 * one shared random, adding, removing or moving a draw changes the values drawn after it, in later
 * voices too. Values stay in the parameter's own units until setParameter turns them into the 0..1
 * form.
 */
#include "processor/SoundRandomizer.h"

#include "processor/Parameters.h"

#include <cmath>
#include <initializer_list>

namespace bv
{
namespace
{
/** The draws, each taking its values from the caller's random in a fixed order. */
class Draw
{
public:
    explicit Draw (juce::Random& r) : random (r) {}

    /** a + (b - a) u: one draw. */
    float lin (float a, float b) { return a + (b - a) * random.nextFloat(); }

    /** Log-uniform from a to b: one draw. */
    float log (float a, float b) { return a * std::pow (b / a, random.nextFloat()); }

    /** One draw; true with probability p. */
    bool chance (float p) { return random.nextFloat() < p; }

    /** An index drawn with the given weights: one draw (none when they sum to 0). */
    int pick (std::initializer_list<int> weights)
    {
        // An entry's position is the index returned and its weight over the sum is its
        // probability, so { 3, 6, 0, 1 } gives index 1 in six draws of ten.
        int sum = 0;
        for (auto w : weights)
            sum += w;

        // nextInt needs a limit above 0.
        if (sum <= 0)
            return 0;

        int left = random.nextInt (sum);
        int index = 0;

        // Walks the weights, taking off each one passed. With { 3, 6, 0, 1 } a draw of 7 fails 7 <
        // 3, becomes 4 and stops at index 1; a draw of 9 becomes 6, then 0, fails 0 < 0 and stops
        // at index 3. A weight of 0 is therefore never picked.
        for (auto w : weights)
        {
            if (left < w)
                return index;

            left -= w;
            ++index;
        }

        // Not reached with weights of 0 or more, since left starts below their sum.
        return 0;
    }

private:
    // A reference, so that each new Draw continues the caller's sequence; a copy would repeat the
    // same numbers in every routine.
    juce::Random& random;
};
} // namespace

void SoundRandomizer::setParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* p = state.getParameter (id);

    // The caller has already drawn the value by now, so an unknown id leaves the later draws
    // unchanged.
    if (p == nullptr)
        return;

    const auto& range = p->getNormalisableRange();
    p->beginChangeGesture();
    // Snapping comes first, in real units, because setValueNotifyingHost takes the normalised
    // value.
    p->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    p->endChangeGesture();
}

void SoundRandomizer::randomizeVoice (juce::AudioProcessorValueTreeState& state, int voice, juce::Random& random)
{
    switch (voice)
    {
        case voiceKickA: randomizeKickLayer (state, 0, random); break;
        case voiceKickB: randomizeKickLayer (state, 1, random); break;
        case voiceBass: randomizeBass (state, random); break;
        case voiceSnare: randomizeSnare (state, random); break;
        case voiceHats: randomizeHats (state, random); break;
        case voiceFm: randomizeFm (state, random); break;
        case voiceAll:
            randomizeKickLayer (state, 0, random);
            randomizeKickLayer (state, 1, random);
            // Rolled only here: rolling a single kick layer leaves the mix and accent shared by
            // both layers alone.
            randomizeKickMix (state, random);
            randomizeBass (state, random);
            randomizeSnare (state, random);
            randomizeHats (state, random);
            randomizeFm (state, random);
            break;
        default: break;
    }
}

void SoundRandomizer::randomizeKickLayer (juce::AudioProcessorValueTreeState& state, int layer, juce::Random& random)
{
    Draw d (random);
    const bool a = layer == 0;
    auto set = [&] (const char* key, float value) { setParameter (state, params::kickLayerId (layer, key), value); };

    // Layer A leans to the oscillator body, layer B to the rumble.
    const int type = a ? d.pick ({ 3, 6, 0, 1 }) : d.pick ({ 2, 2, 4, 2 });
    // Drawn before "pitch", whose bounds depend on it. The index itself is the value set, so the
    // weights must stay in the order of the parameter's choices.
    set ("type", (float) type);
    set ("level", a ? d.lin (0.6f, 1.0f) : d.lin (0.25f, 0.75f));
    set ("tune", d.lin (-7.0f, 7.0f));
    set ("decay", a ? d.log (0.18f, 0.9f) : d.log (0.25f, 1.6f));
    // Type 0 gets a shallower range than the others; either branch takes one draw.
    set ("pitch", type == 0 ? d.lin (0.0f, 12.0f) : d.lin (6.0f, 42.0f));
    set ("pdecay", d.log (0.008f, 0.15f));
    set ("tone", d.lin (0.3f, 1.0f));
    set ("char", d.lin (0.0f, 0.7f));
    // One draw when the click is off, two when it is on, so the draws that follow shift with the
    // outcome.
    set ("click", d.chance (0.25f) ? 0.0f : d.lin (0.05f, 0.8f));
    set ("ctone", d.lin (0.0f, 1.0f));
    set ("drive", d.lin (0.0f, 0.5f));

    // A drawn cutoff ends at 12000, so comparing with 20000 below tells exactly whether the filter
    // was left open.
    const float cutoff = d.chance (0.5f) ? d.log (400.0f, 12000.0f) : 20000.0f;
    set ("cutoff", cutoff);
    // An open filter gets little resonance.
    set ("reso", cutoff < 20000.0f ? d.lin (0.0f, 0.5f) : d.lin (0.0f, 0.15f));
}

void SoundRandomizer::randomizeKickMix (juce::AudioProcessorValueTreeState& state, juce::Random& random)
{
    Draw d (random);
    setParameter (state, params::ids::kickMix, d.lin (0.3f, 0.7f));
    setParameter (state, params::ids::kickAccent, d.lin (0.2f, 0.8f));
}

void SoundRandomizer::randomizeBass (juce::AudioProcessorValueTreeState& state, juce::Random& random)
{
    Draw d (random);
    setParameter (state, params::ids::bassOsc, (float) d.pick ({ 3, 1, 1, 1, 1, 2, 1 }));
    // The zeros at both ends keep the first and last choices from being drawn while holding the
    // others at their index.
    setParameter (state, params::ids::wobbleRate, (float) d.pick ({ 0, 1, 3, 2, 3, 1, 1, 0 }));
    setParameter (state, params::ids::sawLevel, d.lin (0.2f, 0.8f));
    setParameter (state, params::ids::sawDetune, d.lin (0.0f, 0.8f));
    setParameter (state, params::ids::sawMix, d.lin (0.2f, 0.8f));
    setParameter (state, params::ids::sawWidth, d.lin (0.2f, 1.0f));
    setParameter (state, params::ids::subLevel, d.lin (0.4f, 1.0f));
    setParameter (state, params::ids::subOctave, (float) d.pick ({ 1, 3, 0 }));
    // Logarithmic, so half the draws fall below about 671, the square root of 150 * 3000; a linear
    // draw would put that middle at 1575.
    setParameter (state, params::ids::cutoff, d.log (150.0f, 3000.0f));
    setParameter (state, params::ids::resonance, d.lin (0.0f, 0.75f));
    setParameter (state, params::ids::envAmount, d.lin (0.0f, 0.8f));
    setParameter (state, params::ids::envDecay, d.log (0.05f, 0.6f));
    setParameter (state, params::ids::attack, d.log (0.0005f, 0.01f));
    setParameter (state, params::ids::decay, d.log (0.08f, 0.8f));
    setParameter (state, params::ids::sustain, d.lin (0.2f, 1.0f));
    setParameter (state, params::ids::release, d.log (0.02f, 0.3f));
    // Zero needs its own branch: log multiplies up from its lower bound and can't start at 0.
    setParameter (state, params::ids::glide, d.chance (0.3f) ? 0.0f : d.log (0.01f, 0.12f));
    setParameter (state, params::ids::gate, d.lin (0.3f, 0.95f));
    setParameter (state, params::ids::bassDrive, d.lin (0.0f, 0.5f));
    setParameter (state, params::ids::bassAccent, d.lin (0.2f, 0.8f));
    setParameter (state, params::ids::duck, d.lin (0.3f, 0.9f));
    setParameter (state, params::ids::duckTime, d.log (0.06f, 0.3f));
}

void SoundRandomizer::randomizeSnare (juce::AudioProcessorValueTreeState& state, juce::Random& random)
{
    Draw d (random);
    setParameter (state, params::ids::snTune, d.lin (-6.0f, 6.0f));
    setParameter (state, params::ids::snBodyDec, d.log (0.06f, 0.4f));
    setParameter (state, params::ids::snNoiseDec, d.log (0.08f, 0.6f));
    setParameter (state, params::ids::snTone, d.lin (0.2f, 0.9f));
    setParameter (state, params::ids::snSnappy, d.lin (0.25f, 0.9f));
    setParameter (state, params::ids::snPitch, d.lin (0.0f, 14.0f));
    setParameter (state, params::ids::snDrive, d.lin (0.0f, 0.6f));
    setParameter (state, params::ids::snAccent, d.lin (0.2f, 0.8f));
    // The clap values below are rolled whichever source comes out, so this routine always takes
    // the same number of draws.
    setParameter (state, params::ids::snSource, (float) d.pick ({ 5, 3, 2 }));
    setParameter (state, params::ids::clapSpread, d.lin (0.15f, 0.85f));
    setParameter (state, params::ids::clapTone, d.lin (0.2f, 0.8f));
    setParameter (state, params::ids::clapDecay, d.log (0.1f, 0.6f));
    setParameter (state, params::ids::clapBalance, d.lin (0.3f, 0.7f));
}

void SoundRandomizer::randomizeHats (juce::AudioProcessorValueTreeState& state, juce::Random& random)
{
    Draw d (random);

    // The open hat follows the closed one closely, so the pair sounds like one instrument.
    const float tune = d.lin (-6.0f, 6.0f);
    // Drawn into locals because both hats use them; the open hat's offsets are drawn later,
    // between the other settings.
    const float tone = d.lin (0.2f, 1.0f);
    const float metal = d.lin (0.1f, 0.95f);

    setParameter (state, params::ids::chTune, tune);
    // May reach -7 or 7, beyond the closed hat's bounds; only the snapping in setParameter limits
    // it.
    setParameter (state, params::ids::ohTune, tune + d.lin (-1.0f, 1.0f));
    setParameter (state, params::ids::chTone, tone);
    setParameter (state, params::ids::ohTone, juce::jlimit (0.0f, 1.0f, tone + d.lin (-0.15f, 0.15f)));
    setParameter (state, params::ids::chMetal, metal);
    // The limit matters at both ends: 0.1 - 0.15 would fall below 0 and 0.95 + 0.15 would pass 1.
    setParameter (state, params::ids::ohMetal, juce::jlimit (0.0f, 1.0f, metal + d.lin (-0.15f, 0.15f)));
    setParameter (state, params::ids::chDecay, d.log (0.02f, 0.12f));
    // Starts above the closed hat's longest decay of 0.12, so the open hat always gets the longer
    // setting.
    setParameter (state, params::ids::ohDecay, d.log (0.15f, 0.9f));
    setParameter (state, params::ids::hatAccent, d.lin (0.2f, 0.8f));
}

void SoundRandomizer::randomizeFm (juce::AudioProcessorValueTreeState& state, juce::Random& random)
{
    Draw d (random);
    setParameter (state, params::ids::fmRatio, (float) d.pick ({ 2, 4, 1, 4, 3, 3, 1, 1, 1, 1 }));
    // A plain draw from -15 to 15 would hardly ever land on exactly 0, so six rolls in ten set it
    // outright.
    setParameter (state, params::ids::fmFine, d.chance (0.6f) ? 0.0f : d.lin (-15.0f, 15.0f));
    setParameter (state, params::ids::fmIndex, d.lin (0.0f, 3.5f));
    setParameter (state, params::ids::fmEnvAmt, d.lin (0.0f, 7.0f));
    setParameter (state, params::ids::fmEnvDecay, d.log (0.03f, 0.8f));
    setParameter (state, params::ids::fmFeedback, d.lin (0.0f, 0.5f));
    setParameter (state, params::ids::fmAttack, d.log (0.0005f, 0.03f));
    setParameter (state, params::ids::fmDecay, d.log (0.08f, 1.0f));
    setParameter (state, params::ids::fmSustain, d.lin (0.0f, 0.8f));
    setParameter (state, params::ids::fmRelease, d.log (0.03f, 0.5f));
    setParameter (state, params::ids::fmGlide, d.chance (0.4f) ? 0.0f : d.log (0.01f, 0.12f));
    setParameter (state, params::ids::fmGate, d.lin (0.25f, 0.9f));
    setParameter (state, params::ids::fmDrive, d.lin (0.0f, 0.4f));
    // Half the rolls leave the cutoff at 20000, above anything the logarithmic draw gives.
    setParameter (state, params::ids::fmCutoff, d.chance (0.5f) ? d.log (600.0f, 12000.0f) : 20000.0f);
    setParameter (state, params::ids::fmAccent, d.lin (0.2f, 0.8f));
}
} // namespace bv
