/*
 * Drives the WAV recorder directly with known signals and reads the files back. The tests feed
 * blocks through recordBlock, compare the running sample count with what was fed, and check
 * length, format and sample values. They also cover reading a file that is still being written,
 * refused starts, the two-step stop and the choice of file names.
 */
#include "processor/Recorder.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
/** The sample of channel c at frame i of the test signal. */
float testSignal (int c, int64_t i)
{
    return c == 0 ? (float) (0.5 * std::sin ((double) i * 0.01)) : (float) (-0.25 * std::sin ((double) i * 0.02));
}
} // namespace

TEST (WavRecorder, AFileReadWhileItIsWrittenPlaysUpToItsLastHeaderUpdate)
{
    // What a crash would leave: the bytes on disk at some moment of the recording,
    // read as a file of its own.
    bv::WavRecorder rec;
    const auto file = bvtest::testHome().getChildFile ("live.wav");
    const auto snapshot = bvtest::testHome().getChildFile ("cut off.wav");
    constexpr double rate = 48000.0;
    ASSERT_TRUE (rec.startRecording (file, rate));

    int64_t written = 0;
    std::vector<float> l (24000), r (24000);
    // Each round adds 3 * 24000 = 72000 frames, so the file must read as 72000 frames and then as
    // 144000. The second round shows that the header is updated repeatedly, not just once.
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE (round);
        for (int b = 0; b < 3; ++b) // half a second each
        {
            for (int i = 0; i < 24000; ++i)
            {
                l[(size_t) i] = testSignal (0, written + i);
                r[(size_t) i] = testSignal (1, written + i);
            }
            rec.recordBlock (l.data(), r.data(), 24000);
            written += 24000;
        }
        // Equality means that no block was dropped, although the audio is fed much faster than
        // real time.
        ASSERT_EQ (rec.recordedSamples.load(), written);

        // The header is brought up to date within a second or so; poll for it.
        std::unique_ptr<juce::AudioFormatReader> reader;
        // Allows 500 waits of 20 ms, about ten seconds in all, and leaves as soon as the header
        // shows the full length.
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            // Copied by hand: JUCE's copy fails when the file grows while it is read.
            juce::MemoryBlock bytes;
            {
                juce::FileInputStream in (file);
                ASSERT_TRUE (in.openedOk());
                in.readIntoMemoryBlock (bytes);
            }
            ASSERT_TRUE (snapshot.replaceWithData (bytes.getData(), bytes.getSize()));
            reader = bvtest::openWav (snapshot);
            if (reader != nullptr && reader->lengthInSamples == written)
                break;
            // Drops a reader with an outdated length. This leaves the pointer null if the attempts
            // run out, which the assertion after the loop relies on, and lets go of the snapshot
            // before it is replaced.
            reader.reset();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        ASSERT_NE (reader, nullptr) << "the header never counted the " << written << " frames on disk";
        EXPECT_TRUE (rec.isRecording.load());
        EXPECT_EQ (reader->numChannels, 2u);

        juce::AudioBuffer<float> back (2, (int) written);
        ASSERT_TRUE (reader->read (&back, 0, (int) written, 0, true, true));
        for (int c = 0; c < 2; ++c)
            for (int64_t i = 0; i < written; i += 101)
                ASSERT_NEAR (back.getSample (c, (int) i), testSignal (c, i), 2.0 / 8388608.0) << c << " " << i;
        reader.reset();
    }
    rec.stopRecording();
    EXPECT_EQ (bvtest::openWav (file)->lengthInSamples, written);
}

TEST (WavRecorder, RecordsExactlyWhatItIsGiven)
{
    bv::WavRecorder rec;
    const auto file = bvtest::testHome().getChildFile ("take.wav");
    ASSERT_TRUE (rec.startRecording (file, 48000.0));
    ASSERT_NE (rec.getThread(), nullptr);
    EXPECT_EQ (rec.getThread()->getThreadName(), "Velmora recorder");

    std::vector<float> l (480), r (480);
    int64_t written = 0;
    for (int block = 0; block < 50; ++block)
    {
        for (int i = 0; i < 480; ++i)
        {
            // Time runs on across blocks, so a lost, repeated or reordered block would shift the
            // signal and fail the comparison at the end.
            const auto t = (double) (written + i);
            l[(size_t) i] = (float) (0.5 * std::sin (t * 0.01));
            r[(size_t) i] = (float) (-0.25 * std::sin (t * 0.02));
        }
        rec.recordBlock (l.data(), r.data(), 480);
        written += 480;
    }
    EXPECT_EQ (rec.recordedSamples.load(), written);
    // The file is opened only after this call, when its length has to cover all 50 * 480 = 24000
    // frames.
    rec.stopRecording();
    EXPECT_FALSE (rec.isRecording.load());

    auto reader = bvtest::openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    ASSERT_EQ (reader->lengthInSamples, written);
    juce::AudioBuffer<float> back (2, (int) written);
    reader->read (&back, 0, (int) written, 0, true, true);
    for (int i = 0; i < (int) written; i += 37)
    {
        EXPECT_NEAR (back.getSample (0, i), 0.5 * std::sin (i * 0.01), 1.0 / 8388608.0 * 2);
        EXPECT_NEAR (back.getSample (1, i), -0.25 * std::sin (i * 0.02), 1.0 / 8388608.0 * 2);
    }
}

TEST (WavRecorder, StartStopEdges)
{
    bv::WavRecorder rec;
    rec.stopRecording(); // idle: nothing happens
    EXPECT_FALSE (rec.requestStopRecording());
    // A sample rate of zero is refused, and the recorder stays usable for the starts that follow.
    EXPECT_FALSE (rec.startRecording (bvtest::testHome().getChildFile ("x.wav"), 0.0));

    // A file whose folder cannot be made.
    const auto blocker = bvtest::testHome().getChildFile ("blocker");
    // An ordinary file takes the name that the folder would need, so creating the parent folder
    // must fail. The failed start must also leave the recording flag off.
    blocker.replaceWithText ("not a folder");
    EXPECT_FALSE (rec.startRecording (blocker.getChildFile ("a.wav"), 44100.0));
    EXPECT_FALSE (rec.isRecording.load());

    // Starting while recording closes the first file cleanly.
    const auto first = bvtest::testHome().getChildFile ("one.wav");
    const auto second = bvtest::testHome().getChildFile ("two.wav");
    float block[64] = {};
    ASSERT_TRUE (rec.startRecording (first, 44100.0));
    rec.recordBlock (block, block, 64);
    ASSERT_TRUE (rec.startRecording (second, 44100.0));
    // The count belongs to the current recording, so it starts again at 0 although the first file
    // received 64 frames.
    EXPECT_EQ (rec.recordedSamples.load(), 0);
    auto reader = bvtest::openWav (first);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 64);

    // A stop request detaches the writer at once.
    EXPECT_FALSE (rec.requestStopRecording());
    rec.recordBlock (block, block, 64);
    EXPECT_EQ (rec.recordedSamples.load(), 0);
    EXPECT_TRUE (rec.requestStopRecording());
    rec.stopRecording();
}

TEST (WavRecorder, FileNamesInTheMusicFolder)
{
    const auto a = bv::WavRecorder::createRecordingFile();
    EXPECT_TRUE (a.getFileName().startsWith ("Velmora "));
    EXPECT_TRUE (a.hasFileExtension ("wav"));
    EXPECT_EQ (a.getParentDirectory().getFileName(), "Velmora Recordings");
    EXPECT_TRUE (a.isAChildOf (bvtest::testHome()));
    // Puts the file on disk so that its name is taken and the next call has to choose another.
    a.create();
    const auto b = bv::WavRecorder::createRecordingFile();
    // If the clock has moved on to a new stamp, the names differ anyway and there is no clash to
    // check, so the comparison runs only when the second name builds on the first.
    if (b.getParentDirectory() == a.getParentDirectory()
        && b.getFileNameWithoutExtension().startsWith (a.getFileNameWithoutExtension()))
    {
        EXPECT_NE (a, b);
    }
}
