// The Live mixer of the outer processor: deck B beside deck A through their
// strips and the crossfader, the auto mix, the XY pad and the 30 ms fade
// between the plain deck-A output and the Live mix.

#include "PluginProcessor.h"

namespace ids = bv::params::ids;

namespace
{
bool bandOff (float db, bool killed) noexcept
{
    // The comparison is exact, so a band that is only turned down to a tiny gain still counts as
    // audible.
    return bv::dsp::killableGain (db, killed) == 0.0f;
}

bool allBandsOff (const bv::dsp::DeckStripSettings& s) noexcept
{
    return bandOff (s.low, s.killLow) && bandOff (s.mid, s.killMid) && bandOff (s.high, s.killHigh);
}

void raisePeak (std::atomic<float>& peak, float value) noexcept
{
    // A failed exchange reloads current, so the loop ends once the stored peak is at least as high
    // as value. If the editor resets the peak to 0 in between, the retry compares with 0 and this
    // block's peak is not lost.
    float current = peak.load();
    while (value > current && ! peak.compare_exchange_weak (current, value))
    {
    }
}

float blockPeak (const float* l, const float* r, int n) noexcept
{
    // The largest magnitude lies at one end of the range: samples from -0.8 to 0.5 give 0.8.
    const auto a = juce::FloatVectorOperations::findMinAndMax (l, n);
    const auto b = juce::FloatVectorOperations::findMinAndMax (r, n);
    return std::max ({ std::abs (a.getStart()), std::abs (a.getEnd()), std::abs (b.getStart()), std::abs (b.getEnd()) });
}
} // namespace

// Has to run before renderLiveMix within a block, or deck B would get the previous block's roll.
void BrumvelAudioProcessor::updateBuildUp (int n, const bv::TransportPosition& position) noexcept
{
    buildUp.update (n, currentSampleRate, position.playing, position.ppqPosition, position.bpm,
                    bv::dsp::roundIndex (params (ids::liveBuildBars)));
    // Deck A's sequencer reads the roll from here; renderLiveMix hands it on to deck B.
    buildUpRoll = buildUp.roll;
}

float BrumvelAudioProcessor::updateAutoMix (int n, const bv::TransportPosition& position) noexcept
{
    return autoMix.update (n, currentSampleRate, position.playing, position.ppqPosition, position.bpm,
                           params (ids::liveXfade), bv::dsp::roundIndex (params (ids::liveAutoBars)));
}

bv::dsp::DeckStripSettings BrumvelAudioProcessor::getDeckStripSettings (int deck) const
{
    return bv::dsp::makeDeckStripSettings (params, deck);
}

// Expects deck A's finished block in left and right and replaces it in place with the mix. Returns
// the kick side chain that belongs to that output: deck A's own bus while Live is off, otherwise a
// channel of liveMixBuffer that the next block overwrites. Deck B must exist whenever Live is on
// or still fading out.
const float* BrumvelAudioProcessor::renderLiveMix (float* left, float* right, int n, const bv::TransportPosition& position) noexcept
{
    const bool on = (params (ids::liveOn) > 0.5f);
    liveFade.setTargetValue (on ? 1.0f : 0.0f);

    if (! liveRunning)
    {
        deckASilent.store (false);
        if (! on)
            return kickSideChainBus.getReadPointer (0);
        // Stays true until the fade-out has ended, so switching Live back on during the fade does
        // not restart or silence deck B.
        liveRunning = true;
        liveRunningShared.store (true);
        deckB->sequencer.restartSequencer.store (true);
        // Deck B was not rendered while Live was off: what it held then (voices,
        // echo and reverb tails) must not come back now.
        deckB->silenceEngine();
        deckStrips[0].reset();
        deckStrips[1].reset();
    }

    // Resizing can move the memory, so the channel pointers are fetched only afterwards.
    if (liveMixBuffer.getNumSamples() < n)
        liveMixBuffer.setSize (5, n, false, false, true);

    float* bL = liveMixBuffer.getWritePointer (0);
    float* bR = liveMixBuffer.getWritePointer (1);
    float* dryL = liveMixBuffer.getWritePointer (2);
    float* dryR = liveMixBuffer.getWritePointer (3);
    float* side = liveMixBuffer.getWritePointer (4);

    deckB->buildUpRoll = buildUpRoll;
    deckB->renderEngine (bL, bR, n, nullptr, position);

    // With Live off the branch is taken even if the ramp has no steps to run, since the shutdown
    // at its end would otherwise not be reached.
    const bool fading = liveFade.isSmoothing() || ! on;
    if (fading)
    {
        // Deck A's plain signal has to be saved here, because the strips and the pad overwrite
        // left and right.
        juce::FloatVectorOperations::copy (dryL, left, n);
        juce::FloatVectorOperations::copy (dryR, right, n);
    }

    float gA = 1.0f, gB = 0.0f;
    bv::dsp::crossfaderGains (crossfaderValue, bv::dsp::roundIndex (params (ids::liveXfCurve)), gA, gB);

    float* cueL = cueActive ? cueMix.getCueLeft() : nullptr;
    float* cueR = cueActive ? cueMix.getCueRight() : nullptr;

    // Each deck's settings are read once per block, so that band isolation, finish and the silence
    // test work with the same values.
    const auto settingsA = getDeckStripSettings (0);
    const auto settingsB = getDeckStripSettings (1);
    {
        bv::dsp::DeckStrip* strips[2] = { &deckStrips[0], &deckStrips[1] };
        const bv::dsp::DeckStripSettings* settings[2] = { &settingsA, &settingsB };
        bv::dsp::DeckStrip::isolateBands (strips, { left, right, bL, bR }, n, settings);
    }
    const float levelA = deckStrips[0].finish (left, right, n, settingsA, gA, cueL, cueR, (params (bv::params::deckCueIds[0]) > 0.5f));
    // False during the fade-out even with deck A's strip closed, because its plain signal is
    // already coming back.
    deckASilent.store (on && (levelA < 0.01f || allBandsOff (settingsA)));
    const float levelB = deckStrips[1].finish (bL, bR, n, settingsB, gB, cueL, cueR, (params (bv::params::deckCueIds[1]) > 0.5f));

    // 0 puts the pad on deck A, 1 on deck B and 2 on the sum. The single-deck cases must come
    // before the decks are added, as they cannot be told apart afterwards.
    const int target = bv::dsp::roundIndex (params (ids::liveFxTarget));
    if (target == 0)
        processXYPad (left, right, n, position);
    else if (target == 1)
        processXYPad (bL, bR, n, position);

    // Measured after a pad on one deck but before the sum, so a pad on the whole mix does not show
    // in the deck peaks.
    raisePeak (deckPeaks[0], blockPeak (left, right, n));
    raisePeak (deckPeaks[1], blockPeak (bL, bR, n));

    juce::FloatVectorOperations::add (left, bL, n);
    juce::FloatVectorOperations::add (right, bR, n);
    if (target == 2)
        processXYPad (left, right, n, position);

    const float* kickA = kickSideChainBus.getReadPointer (0);
    const float* kickB = deckB->kickSideChainBus.getReadPointer (0);
    // Each kick counts as much as its deck is heard: kicks of 1.0 and 0.5 at levels 0.25 and 0.5
    // give 0.5.
    for (int i = 0; i < n; ++i)
        side[i] = kickA[i] * levelA + kickB[i] * levelB;

    if (fading)
    {
        for (int i = 0; i < n; ++i)
        {
            // One ramp step per sample drives all three signals. With v = 0.25, a dry 0.4 and a
            // mixed 0.8 give 0.5. The side chain fades too, so it does not jump when the function
            // goes back to returning deck A's bus.
            const float v = liveFade.getNextValue();
            left[i] = dryL[i] + v * (left[i] - dryL[i]);
            right[i] = dryR[i] + v * (right[i] - dryR[i]);
            side[i] = kickA[i] + v * (side[i] - kickA[i]);
        }
        if (! on && ! liveFade.isSmoothing() && liveFade.getCurrentValue() <= 0.0f)
        {
            liveRunning = false;
            liveRunningShared.store (false);
        }
    }

    return side;
}

void BrumvelAudioProcessor::processXYPad (float* left, float* right, int n, const bv::TransportPosition& position) noexcept
{
    const auto settings = bv::dsp::makeXYPadSettings (params, position.bpm);
    // Without a running transport the pad takes its beat from liveBeat instead of the host
    // position.
    xyPad.process (left, right, n, settings, position.playing ? position.ppqPosition : liveBeat);
}

// Carries the auto mix's progress into the crossfader parameter, inside a single change gesture.
// Has to be called repeatedly while a mix runs; xfadeGestureActive keeps begin and end paired on
// every path.
void BrumvelAudioProcessor::updateCrossfaderGesture()
{
    auto* p = parameters.getParameter (ids::liveXfade);
    if (p == nullptr)
        return;

    // A cancel the audio thread has not taken yet counts as idle: reopening the
    // gesture now would write the auto mix over the crossfader the user just moved.
    const int state = autoMix.state.load();
    if (state == bv::autoMixIdle || autoMix.request.load() == 2)
    {
        if (xfadeGestureActive)
        {
            p->endChangeGesture();
            xfadeGestureActive = false;
        }
        return;
    }

    if (! xfadeGestureActive)
    {
        p->beginChangeGesture();
        xfadeGestureActive = true;
        // The current position is the reference for the next call: from 0.500, a move to 0.503 is
        // ignored, while 0.51 cancels the mix.
        xfadeLastSent = p->getValue();
    }
    else if (std::abs (p->getValue() - xfadeLastSent) > 0.005f)
    {
        // The user or the host moved the crossfader: the auto mix gives way.
        autoMix.request.store (2);
        int done = bv::autoMixDone;
        // Only a finished mix is set to idle here; if the audio thread has changed the state
        // meanwhile, the exchange fails and leaves it alone.
        autoMix.state.compare_exchange_strong (done, bv::autoMixIdle);
        p->endChangeGesture();
        xfadeGestureActive = false;
        return;
    }

    // An armed mix has no value to send yet, but the open gesture already lets a crossfader move
    // cancel it.
    if (state == bv::autoMixArmed)
        return;

    // A finished mix sends its target, so the crossfader lands there and not on the last value in
    // between.
    const float value = state == bv::autoMixDone ? autoMix.target.load() : autoMix.value.load();
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    // Read back, because the parameter may round what it was given, and the difference would look
    // like a user's move.
    xfadeLastSent = p->getValue();

    if (state == bv::autoMixDone)
    {
        int done = bv::autoMixDone;
        autoMix.state.compare_exchange_strong (done, bv::autoMixIdle);
        p->endChangeGesture();
        xfadeGestureActive = false;
    }
}

// Judges by the current parameters, not by the last rendered block, so it also answers before a
// change has been rendered. Any deck other than 0 means deck B, which counts as silent while Live
// is off.
bool BrumvelAudioProcessor::isDeckSilent (int deck) const
{
    if (params (ids::liveOn) <= 0.5f)
        return deck != 0;

    const float x = params (ids::liveXfade);
    if (deck == 0 && x >= 0.95f)
        return true;
    if (deck != 0 && x <= 0.05f)
        return true;

    float gA = 1.0f, gB = 0.0f;
    bv::dsp::crossfaderGains (x, bv::dsp::roundIndex (params (ids::liveXfCurve)), gA, gB);
    const auto s = getDeckStripSettings (deck == 0 ? 0 : 1);
    const float fader = juce::jlimit (0.0f, 1.0f, s.fader);
    // The fader acts squared: 0.2 with a crossfader gain of 0.2 gives 0.008, which is below the
    // limit.
    const float level = fader * fader * (deck == 0 ? gA : gB);
    return level < 0.01f || allBandsOff (s);
}
