#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace bv
{
/** Records the main output to 24-bit stereo WAV files.

    The audio thread hands each block to a lock-free FIFO (after a single try of
    the recorder lock); a background thread named "Velmora recorder" drains it to
    disk. Start and stop run on the message thread. */
class WavRecorder
{
public:
    WavRecorder();
    ~WavRecorder();

    // Message thread -----------------------------------------------------------
    bool startRecording (const juce::File& file, double sampleRate);
    void stopRecording();
    /** Detaches the writer from the audio thread at once; true when a stop was already requested. */
    bool requestStopRecording();

    static juce::File getRecordingsFolder();
    static juce::File createRecordingFile();

    // Audio thread -------------------------------------------------------------
    void recordBlock (const float* left, const float* right, int numSamples) noexcept;

    std::atomic<bool> isRecording { false };
    std::atomic<bool> recordStopRequested { false };
    std::atomic<bool> recordToggleRequested { false };
    std::atomic<int64_t> recordedSamples { 0 };
    double recordingSampleRate = 0.0;
    juce::File recordingFile;

    const juce::TimeSliceThread* getThread() const noexcept { return recorderThread.get(); }

private:
    class Writer;

    std::unique_ptr<juce::TimeSliceThread> recorderThread;
    std::unique_ptr<Writer> recorderWriter;
    juce::CriticalSection recorderLock;
    Writer* activeRecorderWriter = nullptr;
};
} // namespace bv
