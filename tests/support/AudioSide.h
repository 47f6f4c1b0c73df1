#pragma once

// What a processor's audio side publishes, reached by the tests directly: a test puts the
// audio thread's state in place to see what the editor shows of it, or reads a part of the
// master stage that the processor keeps to itself.

#include "processor/PluginProcessor.h"

namespace bvtest
{
struct AudioSide
{
    static bv::dsp::TubeCompressor& compressor (BrumvelAudioProcessor& p) noexcept { return p.compressor; }
    static bv::dsp::Limiter& limiter (BrumvelAudioProcessor& p) noexcept { return p.limiter; }
    static bv::PositionSource& positionSource (BrumvelAudioProcessor& p) noexcept { return p.positionSource; }
    static bv::LiveMixer& liveMixer (BrumvelAudioProcessor& p) noexcept { return p.liveMixer; }
    static std::atomic<bool>& cueOutputActive (BrumvelAudioProcessor& p) noexcept { return p.cueOutputActive; }
    static juce::AudioProcessLoadMeasurer& loadMeasurer (BrumvelAudioProcessor& p) noexcept { return p.loadMeasurer; }
};

/** The editor's snapshot of the processor, read as its timer reads it. */
inline bv::EditorSnapshot snapshotOf (BrumvelAudioProcessor& p)
{
    bv::EditorSnapshot s;
    bv::readEditorSnapshot (p, s);
    return s;
}
} // namespace bvtest
