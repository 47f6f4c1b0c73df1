/*
 * Treats the processor as a host would: asks which bus layouts it takes, reads its name, program,
 * tail and latency, and feeds it blocks of awkward lengths, including empty ones. The tests build
 * their own processors through the bvtest helpers. Where blocks are rendered, prepareToPlay comes
 * first and processBlock after it, and the output is then checked for finite values, silence or
 * loudness.
 */
#include "support/TestHelpers.h"
#include "support/AudioSide.h"

#include <gtest/gtest.h>

namespace
{
// Position in the vector becomes the bus index, so outs[0] is the main output and outs[1] the cue.
// Without ins the layout has no input bus at all.
juce::AudioProcessor::BusesLayout layoutOf (std::vector<juce::AudioChannelSet> outs,
                                            std::vector<juce::AudioChannelSet> ins = {})
{
    juce::AudioProcessor::BusesLayout l;
    for (auto& o : outs)
        l.outputBuses.add (o);
    for (auto& i : ins)
        l.inputBuses.add (i);
    return l;
}
} // namespace

TEST (HostInterface, BusLayoutsAcceptedAndRefused)
{
    using S = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    // Among these rows, a mono or stereo main passes with a stereo cue, and the cue may be off. A
    // mono cue is refused although a mono main is fine, and an input bus spoils outputs that pass
    // alone, as the first and last rows show.
    const std::vector<Case> cases {
        { "stereo main, stereo cue", layoutOf ({ S::stereo(), S::stereo() }), true },
        { "stereo main, cue off", layoutOf ({ S::stereo(), S::disabled() }), true },
        { "mono main, stereo cue", layoutOf ({ S::mono(), S::stereo() }), true },
        { "stereo main, mono cue", layoutOf ({ S::stereo(), S::mono() }), false },
        { "quad main", layoutOf ({ S::quadraphonic(), S::disabled() }), false },
        { "no main", layoutOf ({ S::disabled(), S::stereo() }), false },
        { "5.1 cue", layoutOf ({ S::stereo(), S::create5point1() }), false },
        { "with an input", layoutOf ({ S::stereo(), S::stereo() }, { S::stereo() }), false },
    };
    for (auto client : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        auto p = bvtest::makeProcessor (client);
        for (const auto& c : cases)
            EXPECT_EQ (p->checkBusesLayoutSupported (c.layout), c.accepted) << c.name;
    }
}

TEST (HostInterface, NameProgramsTailAndMidi)
{
    auto p = bvtest::makePlugin();
    EXPECT_EQ (p->getName(), "Velmora");
    EXPECT_EQ (p->getNumPrograms(), 1);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (p->getProgramName (0), "Default");
    // Index 3 lies outside the single program, and program 0 keeps its name: both calls must be
    // ignored without harm, since a host may make them anyway.
    p->setCurrentProgram (3);
    p->changeProgramName (0, "Other");
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (p->getProgramName (0), "Default");
    EXPECT_DOUBLE_EQ (p->getTailLengthSeconds(), 3.0);
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_TRUE (p->hasEditor());
}

TEST (HostInterface, EditorHasItsFixedSize)
{
    auto p = bvtest::makeStandalone();
    // Declared after the processor so that it is destroyed first: a JUCE editor refers to its
    // processor and must not outlive it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1180);
    EXPECT_EQ (editor->getHeight(), 912);
}

TEST (HostInterface, EmptyBlockLeavesMidiAlone)
{
    auto p = bvtest::makePlugin();
    p->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    p->processBlock (empty, midi);
    EXPECT_EQ (midi.getNumEvents(), 1);
}

TEST (HostInterface, EmptyBlockKeepsTheLoadReadingUsable)
{
    // A zero-length block has no time budget: measuring it would divide by zero
    // and leave the load reading not-a-number for every later block.
    auto p = bvtest::makePlugin();
    p->setRateAndBufferSizeDetails (48000.0, 256);
    p->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> empty (2, 0), block (2, 256);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    EXPECT_EQ (bvtest::AudioSide::loadMeasurer (*p).getXRunCount(), 0);
    // Four blocks with a real budget, 256 / 48000 s or about 5.3 ms each, follow the empty one, so
    // a running value spoilt by it would still show in the reading below.
    for (int i = 0; i < 4; ++i)
        p->processBlock (block, midi);
    const double load = bvtest::AudioSide::loadMeasurer (*p).getLoadAsProportion();
    EXPECT_TRUE (std::isfinite (load));
    EXPECT_GE (load, 0.0);
}

TEST (HostInterface, BlocksLongerThanPreparedRenderInEveryLayout)
{
    // Hosts may send more samples than announced: every bus and scratch channel
    // must cover the whole block, with a mono or stereo main and the cue bus on.
    for (const auto& main : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        auto p = bvtest::makeStandalone();
        auto layout = p->getBusesLayout();
        layout.outputBuses.getReference (0) = main;
        layout.outputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (p->setBusesLayout (layout));
        p->setRateAndBufferSizeDetails (48000.0, 64);
        p->prepareToPlay (48000.0, 64);
        p->setParameterFromUi ("run", 1.0f);
        p->setParameterFromUi ("liveOn", 1.0f);
        p->setParameterFromUi ("liveFxOn", 1.0f);
        p->getDeckB()->setParameterFromUi ("run", 1.0f);

        // The cue pair follows the main channels in the buffer: 3 channels with a mono main, 4
        // with a stereo one. Hence c < main.size() below picks the main output.
        const int channels = main.size() + 2;
        juce::MidiBuffer midi;
        float peak = 0.0f;
        // Prepared for 64 samples, the processor gets 1000 (15 times 64 plus 40), exactly 64, 4097
        // (64 times 64 plus 1) and 7, so whole multiples, remainders and a short block all occur.
        for (int n : { 1000, 64, 4097, 7 })
        {
            juce::AudioBuffer<float> buffer (channels, n);
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), n - 1);
            midi.addEvent (juce::MidiMessage::noteOn (1, 30, (juce::uint8) 100), 0);
            p->processBlock (buffer, midi);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << c << " " << i;
                    if (c < main.size())
                        peak = std::max (peak, std::abs (buffer.getSample (c, i)));
                }
        }
        EXPECT_GT (peak, 0.0f) << main.size();
    }
}

// The oversampling filters and the limiter's look-ahead make the reported latency;
// hosts compensate by it, so it must stay exactly this at every common rate.
TEST (HostInterface, ReportedLatencyAtEveryRate)
{
    // The figures fit 3 samples plus 1.5 ms of the rate: 72 + 3 = 75 at 48 kHz, 288 + 3 = 291 at
    // 192 kHz, and 66.15 + 3, rounded to 69, at 44.1 kHz.
    const std::pair<double, int> cases[] = { { 44100.0, 69 }, { 48000.0, 75 }, { 96000.0, 147 }, { 192000.0, 291 } };
    for (const auto& [rate, latency] : cases)
    {
        auto p = bvtest::makePlugin();
        p->prepareToPlay (rate, 512);
        EXPECT_EQ (p->getLatencySamples(), latency) << rate << " Hz";
    }
}

TEST (HostInterface, PreparationLeavesNoSoundBehindAndPreparingAgainChangesNothing)
{
    // Each preparation runs the audio code on a throwaway deck and a throwaway master
    // stage, with every voice struck. None of it may ring in the real ones (stopped,
    // they stay silent), and nothing they share may pile up over three preparations.
    auto render = [] (int preparations, float& stoppedPeak) {
        auto p = bvtest::makePlugin();
        p->setRateAndBufferSizeDetails (48000.0, 256);
        p->setParameterFromUi ("liveOn", 1.0f);
        p->setParameterFromUi ("liveFxOn", 1.0f);
        p->setParameterFromUi ("liveFxType", 4.0f);
        for (int i = 0; i < preparations; ++i)
            p->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> block (p->getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        stoppedPeak = 0.0f;
        // Run is not yet set here. Eight blocks are 2048 samples, far more than the 75 of latency
        // at this rate, so anything left ringing by the preparation would have reached the output.
        for (int b = 0; b < 8; ++b)
        {
            p->processBlock (block, midi);
            stoppedPeak = std::max (stoppedPeak, block.getMagnitude (0, 256));
        }
        p->setParameterFromUi ("run", 1.0f);
        p->getDeckB()->setParameterFromUi ("run", 1.0f);
        std::vector<float> out;
        for (int b = 0; b < 188; ++b) // one second
        {
            p->processBlock (block, midi);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 256);
        }
        return out;
    };
    float stoppedOnce = 1.0f, stoppedThrice = 1.0f;
    const auto once = render (1, stoppedOnce), thrice = render (3, stoppedThrice);
    EXPECT_EQ (stoppedOnce, 0.0f);
    EXPECT_EQ (stoppedThrice, 0.0f);
    // Two silent renders would also be equal, so loudness is required first. The comparison after
    // it has no tolerance: all 48128 samples (188 times 256) of the first channel must match.
    EXPECT_GT (*std::max_element (once.begin(), once.end()), 0.1f);
    EXPECT_TRUE (once == thrice);
}
