// The track buses once their voices fall silent: a silent bus is not cleared or mixed
// again, so it has to be left all zeros, whatever the block sizes around it.

#include "RenderRig.h"

using namespace rendertest;

namespace
{
constexpr double fs = 48000.0;
constexpr int longest = 1024;

/** One block of n samples through the processor, with the given MIDI. */
void renderBlock (BrumvelAudioProcessor& p, int n, const std::vector<std::pair<int, juce::MidiMessage>>& messages = {})
{
    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;
    for (const auto& [offset, m] : messages)
        midi.addEvent (m, offset);
    p.processBlock (buffer, midi);
}

double busEnergy (const BrumvelAudioProcessor& p, int track, int n)
{
    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* d = Access::trackBuses (p).getReadPointer (2 * track + ch);
        for (int i = 0; i < n; ++i)
            sum += (double) d[i] * d[i];
    }
    return sum;
}

/** The first sample of [0, n) of either channel of the track's bus that is not zero, or -1. */
int firstSound (const BrumvelAudioProcessor& p, int track, int n)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* d = Access::trackBuses (p).getReadPointer (2 * track + ch);
        for (int i = 0; i < n; ++i)
            if (d[i] != 0.0f)
                return i;
    }
    return -1;
}
} // namespace

TEST (TrackBuses, ASilentVoicesBusHoldsZerosAtAnyBlockSize)
{
    struct Case
    {
        const char* name;
        int channel, note, track;
        bool released; // a melodic note, let go before the block's end
    };
    const Case cases[] = {
        { "snare", 1, 38, bv::snare, false },
        { "closed hat", 1, 42, bv::closedHat, false },
        { "open hat", 1, 46, bv::openHat, false },
        { "bass", 1, 50, bv::bass, true },
        { "fm", 2, 60, bv::fm, true },
        { "slice", 3, 36, bv::slicer, false },
    };
    for (const auto& c : cases)
    {
        auto p = bvtest::makeStandalone();
        p->setRateAndBufferSizeDetails (fs, longest);
        p->prepareToPlay (fs, longest);
        const auto loop = sine (400.0, 0.4, fs, 0.5f);
        ASSERT_TRUE (p->loadSliceSample (writeWav (bvtest::testHome().getChildFile ("tone.wav"), { loop }, fs)));
        p->setSlicePoints (bv::dsp::makeEqualSlices ((int) loop.size(), 4));

        // A long block full of the hit, then short ones until long after it has died.
        std::vector<std::pair<int, juce::MidiMessage>> hit { { 0, juce::MidiMessage::noteOn (c.channel, c.note,
                                                                                             (juce::uint8) 100) } };
        if (c.released)
            hit.push_back ({ longest - 24, juce::MidiMessage::noteOff (c.channel, c.note) });
        renderBlock (*p, longest, hit);
        EXPECT_GT (busEnergy (*p, c.track, longest), 1e-3) << c.name << ": the hit did not sound";
        for (int rendered = 0; rendered < (int) (3.0 * fs); rendered += 100)
            renderBlock (*p, 100);

        for (const int n : { longest, 100, longest, 7, longest })
        {
            renderBlock (*p, n);
            EXPECT_EQ (firstSound (*p, c.track, n), -1) << c.name << ", a block of " << n;
        }
    }
}
