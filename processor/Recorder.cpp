/*
 * Carries stereo blocks from the audio thread to a 24-bit WAV file without making that thread wait
 * for the disk. startRecording opens the file, builds a Writer and publishes it through
 * activeRecorderWriter; recordBlock then copies blocks into its FIFO, and the recorder thread
 * empties that into the file. The lock guards only the published pointer, and recorderWriter owns
 * the object. Stopping therefore has a fixed order: first withdraw the pointer under the lock,
 * then destroy the Writer, which writes out what is left.
 */
#include "Recorder.h"

namespace bv
{
/** A FIFO in front of a WAV writer, drained by the recorder thread. */
class WavRecorder::Writer : public juce::TimeSliceClient
{
public:
    /** stream is the file stream that the writer owns. */
    Writer (juce::TimeSliceThread& t, std::unique_ptr<juce::AudioFormatWriter> w, juce::FileOutputStream& stream,
            int bufferFrames)
        : thread (t), writer (std::move (w)), file (stream), fifo (bufferFrames), buffer (2, bufferFrames)
    {
        // Registered in the body, when all members exist, because the thread may call useTimeSlice
        // at once.
        thread.addTimeSliceClient (this);
    }

    ~Writer() override
    {
        // Once removed, the client gets no more calls from the thread, so the drain below is the
        // FIFO's only reader.
        thread.removeTimeSliceClient (this);
        while (drain() > 0)
        {}
        writer.reset(); // flushes and closes the file
    }

    // Audio thread side of the FIFO. Takes a block whole or not at all.
    bool write (const float* left, const float* right, int n) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (n, start1, size1, start2, size2);
        // With too little room the block is dropped. Nothing is committed without finishedWrite,
        // so the FIFO stays as it was.
        if (size1 + size2 < n)
            return false;
        buffer.copyFrom (0, start1, left, size1);
        buffer.copyFrom (1, start1, right, size1);
        // The free space wraps round the end of the buffer, and the rest of the block goes to its
        // start.
        if (size2 > 0)
        {
            buffer.copyFrom (0, start2, left + size1, size2);
            buffer.copyFrom (1, start2, right + size1, size2);
        }
        fifo.finishedWrite (size1 + size2);
        return true;
    }

    int useTimeSlice() override
    {
        framesSinceHeader += drain();
        const auto now = juce::Time::getMillisecondCounter();
        if (framesSinceHeader > 0 && now - lastHeaderTime >= headerIntervalMs)
            updateHeader (now);
        // Asks to be called again in about 5 ms.
        return 5;
    }

private:
    // Moves everything now in the FIFO to the writer and returns the number of frames, 0 when it
    // was empty. Only one thread at a time may call it.
    int drain()
    {
        const int ready = fifo.getNumReady();
        if (ready <= 0)
            return 0;
        int start1, size1, start2, size2;
        fifo.prepareToRead (ready, start1, size1, start2, size2);
        writeRange (start1, size1);
        writeRange (start2, size2);
        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    void writeRange (int start, int count)
    {
        if (count <= 0)
            return;
        const float* channels[2] = { buffer.getReadPointer (0, start), buffer.getReadPointer (1, start) };
        writer->writeFromFloatArrays (channels, 2, count);
    }

    /** Writes the sizes of what is on disk into the file's header, so that a file
        cut off by a crash or a power cut plays up to its last update. The audio
        goes to the disk before the header that counts it. */
    void updateHeader (juce::uint32 now)
    {
        file.flush();
        writer->flush();
        file.flush();
        framesSinceHeader = 0;
        lastHeaderTime = now;
    }

    static constexpr juce::uint32 headerIntervalMs = 1000;

    juce::TimeSliceThread& thread;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    // Refers to the stream that writer owns, so it is valid only until writer is reset.
    juce::FileOutputStream& file;
    juce::uint32 lastHeaderTime = juce::Time::getMillisecondCounter();
    int64_t framesSinceHeader = 0;
    // AbstractFifo keeps one place free, so it holds at most bufferFrames - 1 frames.
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> buffer;
};

WavRecorder::WavRecorder() = default;

WavRecorder::~WavRecorder()
{
    // The Writer refers to the thread and unregisters from it, so it has to go before the thread
    // does.
    stopRecording();
    if (recorderThread != nullptr)
        recorderThread->stopThread (2000);
}

juce::File WavRecorder::getRecordingsFolder()
{
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    if (music.getFullPathName().isEmpty())
        return {};
    return music.getChildFile ("Velmora Recordings");
}

juce::File WavRecorder::createRecordingFile()
{
    const auto folder = getRecordingsFolder();
    if (folder.getFullPathName().isEmpty())
        return {};
    const auto name = "Velmora " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H-%M-%S") + ".wav";
    auto file = folder.getChildFile (name);
    return file.exists() ? file.getNonexistentSibling() : file;
}

bool WavRecorder::startRecording (const juce::File& file, double sampleRate)
{
    // Any running recording is finished first, even if the new one then fails to start.
    stopRecording();
    if (sampleRate <= 0.0 || file.getFullPathName().isEmpty())
        return false;
    if (! file.getParentDirectory().createDirectory())
        return false;
    // FileOutputStream appends to an existing file, so an old one must be deleted first.
    if (file.exists() && ! file.deleteFile())
        return false;

    auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);
    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    auto& fileStream = *stream.release(); // the writer owns the stream now

    if (recorderThread == nullptr)
        recorderThread = std::make_unique<juce::TimeSliceThread> ("Velmora recorder");
    if (! recorderThread->isThreadRunning())
        recorderThread->startThread();

    // Room for two seconds, but at least 65536 frames: 96000 at 48 kHz, and 65536 at 22.05 kHz,
    // where two seconds are only 44100.
    const int frames = juce::jmax (65536, (int) (2.0 * sampleRate));
    recorderWriter = std::make_unique<Writer> (*recorderThread, std::move (writer), fileStream, frames);

    recordingSampleRate = sampleRate;
    recordedSamples.store (0);
    recordStopRequested.store (false);
    recordingFile = file;
    {
        const juce::ScopedLock sl (recorderLock);
        // Published only after the counters and flags are reset, so the first block is counted
        // from 0.
        activeRecorderWriter = recorderWriter.get();
    }
    isRecording.store (true);
    return true;
}

void WavRecorder::stopRecording()
{
    {
        const juce::ScopedLock sl (recorderLock);
        activeRecorderWriter = nullptr;
    }
    isRecording.store (false);
    // The lock has been released by now, so the audio thread is not held up while the remaining
    // audio is written. It can no longer reach the Writer either, as it uses the pointer only
    // under the lock.
    recorderWriter.reset();
}

bool WavRecorder::requestStopRecording()
{
    {
        const juce::ScopedLock sl (recorderLock);
        activeRecorderWriter = nullptr;
    }
    // The first request during a recording returns false and sets the flag; further ones return
    // true. The file stays open until stopRecording runs.
    if (isRecording.load())
        return recordStopRequested.exchange (true);
    return false;
}

void WavRecorder::recordBlock (const float* left, const float* right, int numSamples) noexcept
{
    if (numSamples <= 0 || ! isRecording.load (std::memory_order_relaxed))
        return;
    // If another thread holds the lock, this block is lost rather than the audio thread made to
    // wait.
    const juce::ScopedTryLock tl (recorderLock);
    if (! tl.isLocked() || activeRecorderWriter == nullptr)
        return;
    // Counts only the frames that the FIFO took, so dropped blocks do not add to the length.
    if (activeRecorderWriter->write (left, right, numSamples))
        recordedSamples.fetch_add (numSamples);
}
} // namespace bv
