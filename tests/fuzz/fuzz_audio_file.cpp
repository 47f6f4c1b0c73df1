// libFuzzer target: sample files, headers and contents. Each input is written as an audio
// file, named with the extension its first bytes suggest (as a user's file would carry
// it), and loaded through the processor as kick layer A (whose sample the snare plays too)
// and as the slicer's loop.
// Whatever it holds, each load must return, refused or taken; what it installs must be
// finite, at most full scale and within the loaders' limits; and the hits of all three
// must render finite audio.
//
// Seeds are in tests/fuzz/corpus/audio_file/: small files of each format, and the files
// that once hung the loader (2881 channels), cost it gigabytes (a header claiming 4 GB at
// 2147483647 Hz) or silenced the instrument (NaN and infinity in a float file). With
// VELMORA_FUZZ_SEED_DIR set, it first writes them into that folder (they were made this way).
#include "engine/samples/SampleFileReading.h"
#include "tests/fuzz/FuzzProcessor.h"
#include "tests/support/RawAudio.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t*, std::size_t);

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

void fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    std::abort();
}

/** The extension a file starting with these bytes would have. */
const char* extensionFor (const std::uint8_t* data, std::size_t size)
{
    const auto startsWith = [&] (const char* magic) { return size >= 4 && std::memcmp (data, magic, 4) == 0; };
    if (startsWith ("RIFF") || startsWith ("RF64"))
        return ".wav";
    if (startsWith ("FORM"))
        return ".aiff";
    if (startsWith ("fLaC"))
        return ".flac";
    if (startsWith ("OggS"))
        return ".ogg";
    return ".mp3";
}

bool isSound (const std::vector<float>& values)
{
    for (float v : values)
        if (! std::isfinite (v) || std::abs (v) > 1.0f)
            return false;
    return true;
}

struct Harness
{
    Harness()
    {
        processor = fuzzing::makeVst3Processor (rate, block);
        buffer.setSize (processor->getTotalNumOutputChannels(), block);
        processor->setParameterFromUi ("kA_type", 0.0f); // the kick layer plays its sample
        processor->setParameterFromUi ("snSmp", 1.0f);
        processor->setParameterFromUi ("snBodyDec", 0.8f); // the whole sample
    }

    /** Checks what the slots and the slicer hold after loading file. */
    void checkInstalled (const juce::File& file)
    {
        auto& bank = processor->getSampleBank();
        for (int slot : { 0, 2 })
        {
            if (bank.getSamplePath (slot) != file.getFullPathName())
                continue;
            const auto s = bank.getSample (slot);
            if (s == nullptr || s->getNumSamples() < 1)
                fail ("a loaded slot holds no samples");
            if (! (s->sampleRate > 0.0 && std::isfinite (s->sampleRate)))
                fail ("a loaded slot has no valid rate");
            if (s->getNumSamples() > std::floor (s->sampleRate * 10.0) + 1.0)
                fail ("a slot holds more than ten seconds");
            if (! isSound (s->samples))
                fail ("a slot holds a value that is not finite or beyond full scale");
        }

        if (bank.getSliceSamplePath() == file.getFullPathName())
        {
            const auto loop = bank.getSliceSample();
            if (loop == nullptr || loop->getNumFrames() < 1 || loop->right.size() != loop->left.size())
                fail ("the loaded loop has no frames or channels of different lengths");
            if (! (loop->sampleRate > 0.0 && std::isfinite (loop->sampleRate)))
                fail ("the loaded loop has no valid rate");
            if (loop->getNumFrames() > std::floor (loop->sampleRate * 60.0) + 1.0
                || 2 * (juce::int64) loop->getNumFrames() > bv::dsp::maxSampleFileValues)
                fail ("the loop is longer than a load may read");
            if (! isSound (loop->left) || ! isSound (loop->right))
                fail ("the loop holds a value that is not finite or beyond full scale");
            for (int p : bank.getSlicePoints())
                if (p < 0 || p >= loop->getNumFrames())
                    fail ("a slice point lies outside the loop");
        }
    }

    /** Hits the kick, the snare and the first slice and renders a few blocks. */
    bool renderIsFinite()
    {
        return fuzzing::renderIsFinite (*processor, buffer, 6, [] (int b, juce::MidiBuffer& midi) {
            if (b == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 127), 0);
                midi.addEvent (juce::MidiMessage::noteOn (3, 36, (juce::uint8) 127), 0);
            }
        });
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<BrumvelAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
};

/** Two short bursts of a decaying tone, so that the slicer finds an onset to cut at. */
juce::AudioBuffer<float> makeBursts (int channels)
{
    juce::AudioBuffer<float> b (channels, 2400);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const int t = i % 1200;
            b.setSample (ch, i,
                         0.7f * std::exp ((float) -t / 200.0f) * std::sin (0.05f * (float) t * (float) (ch + 1)));
        }
    return b;
}

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    const auto encode = [&] (juce::AudioFormat&& format, const char* name, int channels, int bits, int quality) {
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        auto out = file.createOutputStream();
        const auto bursts = makeBursts (channels);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (out.get(), 44100.0, (unsigned int) channels, bits, {}, quality));
        if (writer == nullptr)
            return;
        out.release();
        writer->writeFromAudioSampleBuffer (bursts, 0, bursts.getNumSamples());
    };
    encode (juce::WavAudioFormat(), "stereo-16.wav", 2, 16, 0);
    encode (juce::WavAudioFormat(), "mono-float.wav", 1, 32, 0);
    encode (juce::AiffAudioFormat(), "stereo-24.aiff", 2, 24, 0);
    encode (juce::FlacAudioFormat(), "stereo.flac", 2, 16, 5);
    encode (juce::OggVorbisAudioFormat(), "stereo.ogg", 2, 16, 2);

    const auto raw = [&] (const char* name, const juce::MemoryBlock& bytes) {
        folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    };
    raw ("many-channels.wav", bvtest::makeWavBytes (bvtest::manyChannelWav (2881, 1)));
    raw ("lying-header.wav", bvtest::makeWavBytes (bvtest::lyingHeaderWav()));
    raw ("huge-header.flac", bvtest::makeFlacHeaderOnly (1000000, 8, 0xffffffffu));
    bvtest::writeFloatWav (folder.getChildFile ("nan-float.wav"),
                           { 0.5f, std::numeric_limits<float>::quiet_NaN(), 2.0f,
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -1.0f,
                             0.25f, -0.25f });
}

Harness& harness()
{
    // Never destroyed: libFuzzer ends the process without unwinding.
    static auto* h = new Harness();
    return *h;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness();
    if (const char* dir = std::getenv ("VELMORA_FUZZ_SEED_DIR"))
        writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (dir));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& h = harness();
    const juce::TemporaryFile temporary (extensionFor (data, size));
    const auto file = temporary.getFile();
    if (! file.replaceWithData (data, size))
        std::abort();

    // Read once as a slot; the snare plays the same sample.
    auto& bank = h.processor->getSampleBank();
    if (h.processor->loadSample (0, file))
        bank.installSample (2, bank.getSample (0), "input", file.getFullPathName());
    h.processor->loadSliceSample (file);
    h.checkInstalled (file);
    if (! h.renderIsFinite())
        fail ("a loaded file renders a sample that is not finite");

    // Each input starts from the same samples, so that a run can be reproduced from one input.
    h.processor->resetSampleSlot (0);
    h.processor->resetSampleSlot (2);
    h.processor->clearSliceSample();
    return 0;
}
