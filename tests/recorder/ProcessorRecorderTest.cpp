/*
 * Checks recording through the whole processor by comparing the WAV file with audio copied from
 * the host buffer while it was rendered. A take collects the main pair block by block, and its
 * frame count is also the expected length of the file. The tests end recordings in different ways:
 * by an explicit stop, by destroying the processor, by releasing resources followed by a timer
 * tick, and by starting another recording.
 */
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
/** Renders blocks with the sequencer running and keeps a copy of the main pair. */
struct Take
{
    juce::AudioBuffer<float> rendered { 2, 0 };
    // Both the number of frames collected and the position where the next block is written.
    int frames = 0;
    int firstChannel = 0; // where the main pair sits in the host's buffer

    void render (Renderer& r, int blocks)
    {
        // The last argument keeps the existing contents, so repeated calls append. With 480-frame
        // blocks, a first call for 5 blocks gives 2400 frames and the next call writes from there.
        rendered.setSize (2, frames + blocks * r.blockSize, true);
        for (int b = 0; b < blocks; ++b)
        {
            r.block();
            for (int ch = 0; ch < 2; ++ch)
                rendered.copyFrom (ch, frames, r.buffer, firstChannel + ch, 0, r.blockSize);
            frames += r.blockSize;
        }
    }
};

/** Every sample equals the rendered one to 24-bit precision. */
void expectHolds (const juce::File& file, const Take& take, double rate)
{
    auto reader = bvtest::openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, rate);
    // Asserted rather than expected, because the sample comparison below makes sense only when
    // both sides have the same length.
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) take.frames);
    juce::AudioBuffer<float> back (2, take.frames);
    reader->read (&back, 0, take.frames, 0, true, true);
    float worst = 0.0f;
    // The rendered signal is limited to -1 to 1 before comparing, since a 24-bit integer file
    // cannot hold values beyond full scale. The bound of 1 / 8388608 is one 24-bit step, as 2 to
    // the power 23 is 8388608.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < take.frames; ++i)
            worst = std::max (
                worst, std::abs (back.getSample (ch, i) - juce::jlimit (-1.0f, 1.0f, take.rendered.getSample (ch, i))));
    EXPECT_LE (worst, 1.0f / 8388608.0f);
}
} // namespace

TEST (ProcessorRecorder, ARecordingHoldsExactlyTheRenderedMainMix)
{
    auto p = bvtest::makeStandalone();
    set (*p, "run", 1.0f);
    Renderer r (*p, 48000.0, 480);
    // These blocks are rendered before recording starts and must not appear in the file, which has
    // to hold only the 200 * 480 = 96000 frames that follow.
    Take before;
    before.render (r, 5);

    const auto file = BrumvelAudioProcessor::createRecordingFile();
    ASSERT_TRUE (p->startRecording (file));
    EXPECT_TRUE (p->isRecordingNow());
    Take take;
    take.render (r, 200);
    EXPECT_GT (take.rendered.getMagnitude (0, 0, take.frames), 0.01f); // it plays
    EXPECT_EQ (p->getRecordedSamples(), (int64_t) take.frames);
    p->stopRecording();
    EXPECT_FALSE (p->isRecordingNow());

    r.block(); // nothing more arrives
    EXPECT_EQ (p->getRecordedSamples(), (int64_t) take.frames);
    expectHolds (file, take, 48000.0);
}

TEST (ProcessorRecorder, WithTheCueBeforeTheMainTheRecordingStillHoldsTheMainMix)
{
    auto p = bvtest::makeStandalone();
    p->setCueBeforeMain (true);
    set (*p, "run", 1.0f);
    set (*p, "liveCueMix", 0.0f); // the cue plays deck B's cue only: silence here
    Renderer r (*p);
    ASSERT_EQ (r.buffer.getNumChannels(), 4);
    ASSERT_TRUE (p->startRecording (bvtest::testHome().getChildFile ("cue first.wav")));
    Take main;
    // The cue takes channels 0 and 1 here, so the main pair starts at channel 2. As the main pair
    // is checked to be audible, a recording of the silent cue pair would fail the comparison.
    main.firstChannel = 2;
    main.render (r, 100);
    EXPECT_TRUE (p->isCueOutputActive());
    EXPECT_GT (main.rendered.getMagnitude (0, 0, main.frames), 0.01f);
    p->stopRecording();
    expectHolds (bvtest::testHome().getChildFile ("cue first.wav"), main, 48000.0);
}

TEST (ProcessorRecorder, DestroyingTheProcessorWhileRecordingLeavesACompleteFile)
{
    auto p = bvtest::makeStandalone();
    set (*p, "run", 1.0f);
    Renderer r (*p, 44100.0, 512);
    const auto file = bvtest::testHome().getChildFile ("takes").getChildFile ("live.wav");
    ASSERT_TRUE (p->startRecording (file));
    Take take;
    take.render (r, 150);
    // No stop call comes first: destruction itself has to write out what is pending and finish the
    // header, so that all 150 * 512 = 76800 frames are readable.
    p.reset();
    expectHolds (file, take, 44100.0);
}

// Stopping takes two steps here. Releasing resources ends the intake of samples, but the processor
// still reports a recording until a timer callback closes the file.
TEST (ProcessorRecorder, ReleaseResourcesStopsWritingAtOnceAndTheTimerClosesTheFile)
{
    auto p = bvtest::makeStandalone();
    set (*p, "run", 1.0f);
    Renderer r (*p);
    const auto file = bvtest::testHome().getChildFile ("released.wav");
    ASSERT_TRUE (p->startRecording (file));
    Take take;
    take.render (r, 40);

    p->releaseResources();
    EXPECT_TRUE (p->isRecordingNow()); // the timer closes it
    Take after;
    // Ten more blocks are rendered after the release, yet the count must stay at the 40 blocks
    // taken before it.
    after.render (r, 10);
    EXPECT_EQ (p->getRecordedSamples(), (int64_t) take.frames);

    p->timerCallback();
    EXPECT_FALSE (p->isRecordingNow());
    expectHolds (file, take, 48000.0);
    p->timerCallback(); // nothing left to do
    EXPECT_FALSE (p->isRecordingNow());

    // The plug-in stops the same way.
    auto plugin = bvtest::makePlugin();
    Renderer rp (*plugin);
    ASSERT_TRUE (plugin->startRecording (bvtest::testHome().getChildFile ("plugin.wav")));
    rp.block();
    plugin->releaseResources();
    rp.block();
    EXPECT_EQ (plugin->getRecordedSamples(), (int64_t) rp.blockSize);
    plugin->timerCallback();
    EXPECT_FALSE (plugin->isRecordingNow());
}

TEST (ProcessorRecorder, AnExistingNameGetsAFreeSibling)
{
    auto p = bvtest::makeStandalone();
    Renderer r (*p);
    const auto folder = BrumvelAudioProcessor::getRecordingsFolder();
    EXPECT_EQ (folder,
               juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Velmora Recordings"));
    // The music folder has to resolve inside the test home, so that these recordings do not land
    // in the user's real one.
    EXPECT_TRUE (folder.isAChildOf (bvtest::testHome()));

    ASSERT_TRUE (p->startRecording (BrumvelAudioProcessor::createRecordingFile()));
    const auto first = p->getRecordingFile();
    r.block();
    // Starting again while recording ends the first file and begins a new one beside it.
    ASSERT_TRUE (p->startRecording (BrumvelAudioProcessor::createRecordingFile()));
    const auto second = p->getRecordingFile();
    r.block();
    p->stopRecording();

    EXPECT_NE (first, second);
    EXPECT_EQ (second.getParentDirectory(), folder);
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_TRUE (second.existsAsFile());
    auto reader = bvtest::openWav (first);
    ASSERT_NE (reader, nullptr);
    // Exactly one block was rendered before the restart, so the first file must hold that block
    // and nothing of the second recording.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) r.blockSize);

    // Same second: the sibling carries a number; a new second: a new stamp.
    const auto stem = first.getFileNameWithoutExtension();
    // The name comparison relies on later stamps sorting after earlier ones as text.
    EXPECT_TRUE (second.getFileNameWithoutExtension().startsWith (stem) || second.getFileName() > first.getFileName());
}
