#pragma once

// The Live mixer: deck B beside deck A through their strips and the crossfader,
// the auto mix and build-up, the XY pad, the build-up filter and the 30 ms fade
// between the plain deck-A output and the Live mix.

#include "engine/deck/DeckEngine.h"
#include "engine/effects/BuildUpFilter.h"
#include "engine/live/DeckStrip.h"
#include "engine/live/LiveControl.h"
#include "engine/live/XYEffectPad.h"

#include <atomic>

namespace bv
{
/** Mixes the two decks' engines of the outer processor. Prepared on the message
    thread, run once per block on the audio thread around deck A's render. */
class LiveMixer
{
public:
    /** `params` reads the outer processor's parameters and must outlive the mixer. */
    explicit LiveMixer (dsp::ParamReader params);

    void prepare (double sampleRate, int blockSize);

    /** Before deck A renders: advances the build-up and gives deck A its roll. */
    void updateBuildUp (int n, const TransportPosition& position, DeckEngine& deckA) noexcept;

    /** After deck A rendered into left/right: the auto mix, the Live mix with deck B
        (whose roll it hands on), the pad and the build-up filter. Returns the
        compressor's side-chain key for the block. cueLeft/cueRight are the cue bus,
        null while it is off. */
    const float* process (float* left, float* right, int n, const TransportPosition& position, DeckEngine& deckA,
                          DeckEngine& deckB, float* cueLeft, float* cueRight) noexcept;

    /** After a block whose Live mix was no number: deck B, the strips, the pad and the
        build-up filter start again from silence. */
    void reset (DeckEngine& deckB) noexcept;

    dsp::DeckStripSettings getDeckStripSettings (int deck) const;
    /** Whether a deck is not heard in the main mix now (message thread). */
    bool isDeckSilent (int deck) const;

    AutoMixControl autoMix;
    BuildUpControl buildUp;
    std::atomic<bool> liveRunningShared { false };
    std::atomic<bool> deckASilent { false };
    std::atomic<float> deckPeaks[2] = { 0.0f, 0.0f };

private:
    float updateAutoMix (int n, const TransportPosition& position) noexcept;
    const float* renderLiveMix (float* left, float* right, int n, const TransportPosition& position, DeckEngine& deckA,
                                DeckEngine& deckB, float* cueLeft, float* cueRight) noexcept;
    void processXYPad (float* left, float* right, int n, const TransportPosition& position) noexcept;

    dsp::ParamReader params;
    double sampleRate = 44100.0;
    dsp::DeckStrip deckStrips[2];
    juce::AudioBuffer<float> liveMixBuffer;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> liveFade;
    bool liveRunning = false;
    dsp::XYEffectPad xyPad;
    double liveBeat = 0.0;
    float crossfaderValue = 0.0f;
    dsp::BuildUpFilter buildUpFilter;

    JUCE_DECLARE_NON_COPYABLE (LiveMixer)
};
} // namespace bv
