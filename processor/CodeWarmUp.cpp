// The audio code run once at the end of prepareToPlay, on a throwaway deck, a
// throwaway Live mixer and master stage. Straight after preparation the code of
// the voices and effects is in no cache: the first block fetched most of its
// instructions from memory and took several times a steady block. Rendering a few
// blocks on copies that share nothing mutable with the real ones brings the code
// in and leaves the real state as preparation left it.
//
// The copies run at 16 kHz (or the real rate, if lower): the same code, at a
// quarter of the delay-line memory to clear and give back at 48 kHz, where the
// delays and the roll buffer of a deck and a pad come to 5 MB. 16 kHz keeps every
// branch the real rates take: the flanger's four-sample path is on above 15 kHz.

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cstring>

namespace ids = bv::params::ids;

namespace
{
constexpr double warmUpRate = 16000.0;
constexpr int warmUpEffects = (int) bv::LiveFxType::crush + 1; // every XY effect type, one block each

bool sameId (const char* a, const char* b) noexcept
{
    return a == b || std::strcmp (a, b) == 0;
}
} // namespace

void BrumvelAudioProcessor::warmUpAudioCode (double realRate, int maximumBlock)
{
    if (deckB == nullptr)
        return; // deck B is warmed with the outer processor

    // Live on with its pad, each effect type in turn; everything else as set.
    int effect = 0;
    auto liveParams = [this, &effect] (const char* id) -> float {
        if (sameId (id, ids::liveOn) || sameId (id, ids::liveFxOn))
            return 1.0f;
        if (sameId (id, ids::liveFxType))
            return (float) effect;
        return params (id);
    };

    const double sampleRate = std::min (realRate, warmUpRate);
    const int n = juce::jlimit (1, 128, maximumBlock);
    auto deckA = std::make_unique<bv::DeckEngine> (params, patterns, samples);
    auto mixer = std::make_unique<bv::LiveMixer> (liveParams);
    auto master = std::make_unique<bv::dsp::TubeCompressor>();
    auto masterLimiter = std::make_unique<bv::dsp::Limiter>();
    deckA->prepare (sampleRate, n);
    mixer->prepare (sampleRate, n);
    master->prepare (sampleRate, n);
    masterLimiter->prepare (sampleRate);

    // Every voice struck at once: the drums on their notes, a bass note, an FM note
    // and the first slice.
    juce::MidiBuffer strikes;
    auto note = [this] (const char* id) { return juce::roundToInt (params (id)); };
    const int drumNotes[] = { note (ids::kickNote), note (ids::snNote), note (ids::chNote), note (ids::ohNote) };
    int bassNote = 36;
    while (std::find (std::begin (drumNotes), std::end (drumNotes), bassNote) != std::end (drumNotes))
        ++bassNote;
    for (int drum : drumNotes)
        strikes.addEvent (juce::MidiMessage::noteOn (1, drum, (juce::uint8) 127), 0);
    strikes.addEvent (juce::MidiMessage::noteOn (1, bassNote, (juce::uint8) 127), 0);
    strikes.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 127), 0);
    strikes.addEvent (juce::MidiMessage::noteOn (3, note (ids::smpNote), (juce::uint8) 127), 0);

    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;
    bv::TransportPosition position;
    position.playing = true;
    position.internalClock = true;
    position.bpm = bv::clampTempo (params (ids::bpm));
    for (effect = 0; effect < warmUpEffects; ++effect)
    {
        midi.clear();
        if (effect == 0)
            midi = strikes;
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        mixer->updateBuildUp (n, position, *deckA);
        deckA->renderEngine (left, right, n, &midi, position);
        // Deck B runs the same code as deck A: one throwaway deck stands in for both.
        const float* key = mixer->process (left, right, n, position, *deckA, *deckA, nullptr, nullptr);
        master->process (left, right, n, deckA->getCompressorSettings(), key);
        masterLimiter->process (left, right, n, deckA->getLimiterSettings());
        position.ppqPosition += n * position.bpm / (60.0 * sampleRate);
    }
}
