#pragma once

// Audio files written byte by byte, for headers that JUCE's writers would never make:
// many channels, a data chunk that claims more than follows, odd rates, NaN floats.

#include <juce_core/juce_core.h>

#include <vector>

namespace bvtest
{
struct RawWav
{
    int format = 1; // 1 integer PCM, 3 IEEE float
    int channels = 1;
    juce::uint32 sampleRate = 44100;
    int bitsPerSample = 16;
    /** What the data chunk's header claims; below 0, the payload's size. */
    juce::int64 declaredDataBytes = -1;
    /** The bytes that follow the data chunk's header. */
    juce::MemoryBlock payload;
};

/** The file's bytes: "RIFF" header, a 16-byte "fmt " chunk and the data chunk. */
inline juce::MemoryBlock makeWavBytes (const RawWav& w)
{
    const auto dataBytes =
        (juce::uint32) (w.declaredDataBytes < 0 ? (juce::int64) w.payload.getSize() : w.declaredDataBytes);
    const int frameBytes = w.channels * w.bitsPerSample / 8;

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + w.payload.getSize()));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) w.format);
    out.writeShort ((short) w.channels);
    out.writeInt ((int) w.sampleRate);
    out.writeInt ((int) (w.sampleRate * (juce::uint32) frameBytes));
    out.writeShort ((short) frameBytes);
    out.writeShort ((short) w.bitsPerSample);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    out.write (w.payload.getData(), w.payload.getSize());
    return out.getMemoryBlock();
}

inline juce::File writeRawWav (const juce::File& file, const RawWav& w)
{
    const auto bytes = makeWavBytes (w);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

/** A 32-bit float WAV holding exactly these values (interleaved when channels > 1). */
inline juce::File writeFloatWav (const juce::File& file, const std::vector<float>& values, int channels = 1,
                                 juce::uint32 sampleRate = 48000)
{
    RawWav w;
    w.format = 3;
    w.channels = channels;
    w.sampleRate = sampleRate;
    w.bitsPerSample = 32;
    w.payload.append (values.data(), values.size() * sizeof (float));
    return writeRawWav (file, w);
}

/** The hostile headers that once hung the loader or cost it gigabytes. */
inline RawWav manyChannelWav (int channels = 2881, int frames = 10)
{
    RawWav w;
    w.channels = channels;
    w.payload.setSize ((size_t) (channels * 2 * frames), true); // silent frames
    return w;
}

/** 244 bytes that claim 2147483647 Hz and a 4 GB data chunk. */
inline RawWav lyingHeaderWav()
{
    RawWav w;
    w.sampleRate = 2147483647u;
    w.declaredDataBytes = 0xfffffff0u;
    w.payload.setSize (244 - 44, true);
    return w;
}
/** A FLAC file of nothing but its stream header, which claims what it is given: no
    size of the file can bound how much a compressed stream decodes to. */
inline juce::MemoryBlock makeFlacHeaderOnly (juce::uint32 sampleRate, int channels, juce::uint32 totalSamples)
{
    juce::MemoryOutputStream out;
    out.write ("fLaC", 4);
    out.writeIntBigEndian ((int) (0x80000000u | 34u)); // the last metadata block: STREAMINFO, 34 bytes
    out.writeShortBigEndian (4096); // smallest and largest block
    out.writeShortBigEndian (4096);
    for (int i = 0; i < 6; ++i) // frame sizes unknown
        out.writeByte (0);
    const auto packed = ((juce::uint64) sampleRate << 44) | ((juce::uint64) (channels - 1) << 41)
                        | ((juce::uint64) (16 - 1) << 36) | (juce::uint64) totalSamples;
    out.writeInt64BigEndian ((juce::int64) packed);
    for (int i = 0; i < 16; ++i) // no checksum
        out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace bvtest
