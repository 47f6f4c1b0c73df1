// The Live mixer of the outer processor: deck B beside deck A through their
// strips and the crossfader, the auto mix, the XY pad and the 30 ms fade
// between the plain deck-A output and the Live mix.

#include "engine/deck/LiveMixer.h"

#include "engine/ParameterIds.h"

namespace bv
{
namespace ids = bv::params::ids;

namespace
{
// The test is for a gain of exactly zero, so a band turned far down that still passes a little
// counts as on.
bool bandOff (float db, bool killed) noexcept
{
    return dsp::killableGain (db, killed) == 0.0f;
}

bool allBandsOff (const dsp::DeckStripSettings& s) noexcept
{
    return bandOff (s.low, s.killLow) && bandOff (s.mid, s.killMid) && bandOff (s.high, s.killHigh);
}

// When another thread changes the peak in between, the failed exchange reloads current and the
// comparison runs again, so a higher peak stored meanwhile is never lowered.
void raisePeak (std::atomic<float>& peak, float value) noexcept
{
    float current = peak.load();
    while (value > current && ! peak.compare_exchange_weak (current, value))
    {}
}

// The minimum matters as much as the maximum: samples between -0.8 and 0.5 give a peak of 0.8.
float blockPeak (const float* l, const float* r, int n) noexcept
{
    const auto a = juce::FloatVectorOperations::findMinAndMax (l, n);
    const auto b = juce::FloatVectorOperations::findMinAndMax (r, n);
    return std::max (
        { std::abs (a.getStart()), std::abs (a.getEnd()), std::abs (b.getStart()), std::abs (b.getEnd()) });
}
} // namespace

LiveMixer::LiveMixer (dsp::ParamReader paramReader) : params (paramReader)
{}

void LiveMixer::prepare (double rate, int blockSize)
{
    sampleRate = rate;
    const int bs = juce::jmax (1, blockSize);
    for (auto& strip : deckStrips)
        strip.prepare (sampleRate);
    // Five channels: deck B left and right, the dry copy of deck A left and right, and the
    // side-chain key.
    sizeBus (liveMixBuffer, 5, bs);
    xyPad.prepare (sampleRate, bs);
    buildUpFilter.prepare (sampleRate);

    const bool liveOn = (params (ids::liveOn) > 0.5f);
    // At 48000 Hz the fade takes 1440 samples. It starts at its end value, so a mixer prepared
    // with Live on is not faded in.
    liveFade.reset ((int) std::floor (0.03 * sampleRate));
    liveFade.setCurrentAndTargetValue (liveOn ? 1.0f : 0.0f);
    liveRunning = liveOn;
    liveRunningShared.store (liveOn);
}

// On entry left and right hold deck A's rendered block; they are mixed in place. The returned
// side-chain key points into deck A or liveMixBuffer, so it holds only until the next block.
const float* LiveMixer::process (float* left, float* right, int n, const TransportPosition& position, DeckEngine& deckA,
                                 DeckEngine& deckB, float* cueLeft, float* cueRight) noexcept
{
    crossfaderValue = updateAutoMix (n, position);
    const bool liveWasRunning = liveRunning;
    const float* sideChain = renderLiveMix (left, right, n, position, deckA, deckB, cueLeft, cueRight);
    // Outside the Live mix the pad acts only in blocks where the mix ran in
    // neither part of the block, and never on deck B.
    if (! liveWasRunning && ! liveRunning && dsp::roundIndex (params (ids::liveFxTarget)) != 1)
        processXYPad (left, right, n, position);

    // Now the beat at the start of the next block, hence set after the pad has used it. While
    // stopped it runs on from its last value: 480 samples at 120 BPM and 48000 Hz add 0.02 beats.
    liveBeat = (position.playing ? position.ppqPosition : liveBeat) + n * position.bpm / 60.0 / sampleRate;

    buildUpFilter.process (left, right, n, buildUp.state.load() == buildUpRunning, buildUp.blockProgress[0],
                           buildUp.blockProgress[1]);
    return sideChain;
}

// The Live fade and liveRunning keep their state, and deck A is left to the caller.
void LiveMixer::reset (DeckEngine& deckB) noexcept
{
    deckB.silenceEngine();
    for (auto& strip : deckStrips)
        strip.reset();
    xyPad.reset();
    buildUpFilter.prepare (sampleRate);
}

// Call this before deck A renders the block, so that its sequencer sees this block's roll, and
// before process, which reads the build-up's state and progress.
void LiveMixer::updateBuildUp (int n, const TransportPosition& position, DeckEngine& deckA) noexcept
{
    buildUp.update (n, sampleRate, position.playing, position.ppqPosition, position.bpm,
                    dsp::roundIndex (params (ids::liveBuildBars)));
    // Deck A's sequencer reads the roll from here; renderLiveMix hands it on to deck B.
    deckA.buildUpRoll = buildUp.roll;
}

float LiveMixer::updateAutoMix (int n, const TransportPosition& position) noexcept
{
    return autoMix.update (n, sampleRate, position.playing, position.ppqPosition, position.bpm, params (ids::liveXfade),
                           dsp::roundIndex (params (ids::liveAutoBars)));
}

dsp::DeckStripSettings LiveMixer::getDeckStripSettings (int deck) const
{
    return dsp::makeDeckStripSettings (params, deck);
}

const float* LiveMixer::renderLiveMix (float* left, float* right, int n, const TransportPosition& position,
                                       DeckEngine& deckA, DeckEngine& deckB, float* cueLeft, float* cueRight) noexcept
{
    const bool on = (params (ids::liveOn) > 0.5f);
    liveFade.setTargetValue (on ? 1.0f : 0.0f);

    if (! liveRunning)
    {
        deckASilent.store (false);
        // Deck B is not rendered while Live is off: what it held when Live stopped
        // (voices, echo and reverb tails) must not come back at the next start. It is
        // silenced in the first block after the fade, where it costs nothing else,
        // or at the start when Live comes back within the fade's last block.
        if (! deckB.isSilenced())
            deckB.silenceEngine();
        // With Live off, left and right stay untouched and deck A's own kick is the key.
        if (! on)
            return deckA.getKickKey();
        liveRunning = true;
        liveRunningShared.store (true);
        deckB.sequencer.restartSequencer.store (true);
        deckStrips[0].reset();
        deckStrips[1].reset();
    }

    // Must come before the pointers below are taken, since resizing can move the channels.
    if (liveMixBuffer.getNumSamples() < n)
        liveMixBuffer.setSize (5, n, false, false, true);

    float* bL = liveMixBuffer.getWritePointer (0);
    float* bR = liveMixBuffer.getWritePointer (1);
    float* dryL = liveMixBuffer.getWritePointer (2);
    float* dryR = liveMixBuffer.getWritePointer (3);
    float* side = liveMixBuffer.getWritePointer (4);

    deckB.buildUpRoll = deckA.buildUpRoll;
    deckB.renderEngine (bL, bR, n, nullptr, position);

    // Live off counts as fading even when the ramp has already stopped, so the block still reaches
    // the code below that clears liveRunning.
    const bool fading = liveFade.isSmoothing() || ! on;
    if (fading)
    {
        // The strips overwrite left and right in place, so the plain deck A signal must be kept
        // first.
        juce::FloatVectorOperations::copy (dryL, left, n);
        juce::FloatVectorOperations::copy (dryR, right, n);
    }

    float gA = 1.0f, gB = 0.0f;
    dsp::crossfaderGains (crossfaderValue, dsp::roundIndex (params (ids::liveXfCurve)), gA, gB);

    const auto settingsA = getDeckStripSettings (0);
    const auto settingsB = getDeckStripSettings (1);
    {
        dsp::DeckStrip* strips[2] = { &deckStrips[0], &deckStrips[1] };
        const dsp::DeckStripSettings* settings[2] = { &settingsA, &settingsB };
        dsp::DeckStrip::isolateBands (strips, { left, right, bL, bR }, n, settings);
    }
    const float levelA = deckStrips[0].finish (left, right, n, settingsA, gA, cueLeft, cueRight,
                                               (params (bv::params::deckCueIds[0]) > 0.5f));
    // Only true while Live is on: during the fade-out the plain deck A signal is heard whatever
    // its strip says.
    deckASilent.store (on && (levelA < 0.01f || allBandsOff (settingsA)));
    const float levelB =
        deckStrips[1].finish (bL, bR, n, settingsB, gB, cueLeft, cueRight, (params (bv::params::deckCueIds[1]) > 0.5f));

    // 0 is deck A, 1 deck B and 2 the sum. The deck targets run before the peaks are taken, so the
    // meters include the pad there but not for the sum.
    const int target = dsp::roundIndex (params (ids::liveFxTarget));
    if (target == 0)
        processXYPad (left, right, n, position);
    else if (target == 1)
        processXYPad (bL, bR, n, position);

    raisePeak (deckPeaks[0], blockPeak (left, right, n));
    raisePeak (deckPeaks[1], blockPeak (bL, bR, n));

    juce::FloatVectorOperations::add (left, bL, n);
    juce::FloatVectorOperations::add (right, bR, n);
    if (target == 2)
        processXYPad (left, right, n, position);

    const float* kickA = deckA.getKickKey();
    const float* kickB = deckB.getKickKey();
    // Each kick counts as much as its deck is heard: a kick sample of 0.8 at level 0.5 adds 0.4 to
    // the key.
    for (int i = 0; i < n; ++i)
        side[i] = kickA[i] * levelA + kickB[i] * levelB;

    if (fading)
    {
        for (int i = 0; i < n; ++i)
        {
            // Advance the fade once per sample and share the value, so that both channels and the
            // key move together. With v at 0.25, dry 0.4 and live 0.8 give 0.5.
            const float v = liveFade.getNextValue();
            left[i] = dryL[i] + v * (left[i] - dryL[i]);
            right[i] = dryR[i] + v * (right[i] - dryR[i]);
            side[i] = kickA[i] + v * (side[i] - kickA[i]);
        }
        // Live switched on again before this point just turns the ramp round, and deck B plays on
        // without a restart.
        if (! on && ! liveFade.isSmoothing() && liveFade.getCurrentValue() <= 0.0f)
        {
            liveRunning = false;
            liveRunningShared.store (false);
        }
    }

    return side;
}

void LiveMixer::processXYPad (float* left, float* right, int n, const TransportPosition& position) noexcept
{
    const auto settings = dsp::makeXYPadSettings (params, position.bpm);
    xyPad.process (left, right, n, settings, position.playing ? position.ppqPosition : liveBeat);
}

bool LiveMixer::isDeckSilent (int deck) const
{
    // With Live off only deck A is heard, so every other deck is silent.
    if (params (ids::liveOn) <= 0.5f)
        return deck != 0;

    const float x = params (ids::liveXfade);
    // Near either end the far deck counts as silent whatever the crossfader curve gives.
    if (deck == 0 && x >= 0.95f)
        return true;
    if (deck != 0 && x <= 0.05f)
        return true;

    float gA = 1.0f, gB = 0.0f;
    dsp::crossfaderGains (x, dsp::roundIndex (params (ids::liveXfCurve)), gA, gB);
    const auto s = getDeckStripSettings (deck == 0 ? 0 : 1);
    const float fader = juce::jlimit (0.0f, 1.0f, s.fader);
    // The fader acts squared: 0.5 with a crossfader gain of 0.8 gives 0.2, while 0.09 at full gain
    // gives 0.0081, which counts as silent.
    const float level = fader * fader * (deck == 0 ? gA : gB);
    return level < 0.01f || allBandsOff (s);
}
} // namespace bv
