// Offline render benchmark: each factory preset, deck A alone and Live mode with
// both decks, the mixer and an XY effect, at several rates and block sizes.
// Prints the real-time factor, mean and worst block time as a share of the block
// period, and peak memory. Asserts nothing.
//
//   velmora_bench [--seconds S] [--quick]

#include "processor/PluginProcessor.h"
#include "processor/Presets.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
}

long peakMemoryKb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Result
{
    double realTimeFactor = 0.0;
    double meanShare = 0.0;
    double worstShare = 0.0;
};

Result run (BrumvelAudioProcessor& p, double rate, int block, double seconds, bool live)
{
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
    p.setParameterFromUi ("run", 1.0f);
    p.setParameterFromUi ("liveOn", live ? 1.0f : 0.0f);
    p.setParameterFromUi ("liveXfade", 0.5f);
    p.setParameterFromUi ("liveFxOn", live ? 1.0f : 0.0f);
    p.setParameterFromUi ("liveFxType", 4.0f);
    p.setParameterFromUi ("liveFxTarget", 2.0f);

    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi;
    const int blocks = juce::jmax (1, (int) (seconds * rate / block));
    const double period = block / rate;

    // Warm-up.
    for (int i = 0; i < 16; ++i)
        p.processBlock (buffer, midi);

    double total = 0.0, worst = 0.0;
    for (int i = 0; i < blocks; ++i)
    {
        const double t0 = threadCpuSeconds();
        p.processBlock (buffer, midi);
        const double dt = threadCpuSeconds() - t0;
        total += dt;
        worst = std::max (worst, dt);
    }
    Result r;
    r.realTimeFactor = total > 0.0 ? blocks * period / total : 0.0;
    r.meanShare = total / blocks / period;
    r.worstShare = worst / period;
    return r;
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 20.0;
    bool quick = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--quick") == 0)
            quick = true;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3;

    const auto presets = bv::presets::listFactoryPresets();
    const std::vector<double> rates = quick ? std::vector<double> { 48000.0 } : std::vector<double> { 44100.0, 48000.0, 96000.0 };
    const std::vector<int> blocks = quick ? std::vector<int> { 512 } : std::vector<int> { 64, 512 };

    std::printf ("%-24s %-5s %7s %6s %10s %10s %10s\n", "preset", "mode", "rate", "block", "x realtime", "mean %", "worst %");
    for (int index = 0; index < (quick ? std::min<int> (2, (int) presets.size()) : (int) presets.size()); ++index)
    {
        for (const bool live : { false, true })
            for (double rate : rates)
                for (int block : blocks)
                {
                    std::unique_ptr<BrumvelAudioProcessor> p (dynamic_cast<BrumvelAudioProcessor*> (createPluginFilter()));
                    auto tree = bv::presets::loadListedPreset (presets[(size_t) index]);
                    if (tree.isValid())
                        p->loadPreset (tree, false);
                    const auto r = run (*p, rate, block, quick ? juce::jmin (seconds, 2.0) : seconds, live);
                    std::printf ("%-24s %-5s %7.0f %6d %10.1f %10.3f %10.3f\n",
                                 presets[(size_t) index].name.toRawUTF8(), live ? "live" : "deck",
                                 rate, block, r.realTimeFactor, 100.0 * r.meanShare, 100.0 * r.worstShare);
                    std::fflush (stdout);
                }
    }
    std::printf ("peak memory: %ld KiB\n", peakMemoryKb());
    return 0;
}
