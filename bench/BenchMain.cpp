// Offline render benchmark: each factory preset, deck A alone and Live mode with
// both decks, the mixer and an XY effect, at several rates and block sizes.
// Prints the real-time factor, mean and worst block time as a share of the block
// period, and peak memory. Asserts nothing.
//
//   velmora_bench [--seconds S] [--quick] [--rate R] [--block N]
//       --rate and --block replace the rates and block sizes of the matrix
//   velmora_bench --dump FILE [--seconds S]   writes renders of every preset for comparison
//   velmora_bench --compare FILE_A FILE_B     prints the largest difference per render

#include "processor/PluginProcessor.h"
#include "processor/Presets.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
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

void configure (BrumvelAudioProcessor& p, double rate, int block, bool live)
{
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
    p.setParameterFromUi ("run", 1.0f);
    p.setParameterFromUi ("liveOn", live ? 1.0f : 0.0f);
    p.setParameterFromUi ("liveXfade", 0.5f);
    p.setParameterFromUi ("liveFxOn", live ? 1.0f : 0.0f);
    p.setParameterFromUi ("liveFxType", 4.0f);
    p.setParameterFromUi ("liveFxTarget", 2.0f);
}

Result run (BrumvelAudioProcessor& p, double rate, int block, double seconds, bool live)
{
    configure (p, rate, block, live);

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
std::unique_ptr<BrumvelAudioProcessor> makeWithPreset (const bv::PresetListEntry& preset)
{
    std::unique_ptr<BrumvelAudioProcessor> p (dynamic_cast<BrumvelAudioProcessor*> (createPluginFilter()));
    auto tree = bv::presets::loadListedPreset (preset);
    if (tree.isValid())
        p->loadPreset (tree, false);
    return p;
}

// Dump format, per render: a name line, the sample count per channel, then the
// left and right channels interleaved as 32-bit floats.
int dumpRenders (const char* file, double seconds)
{
    std::ofstream out (file, std::ios::binary);
    if (! out)
    {
        std::fprintf (stderr, "cannot write %s\n", file);
        return 1;
    }
    const auto presets = bv::presets::listFactoryPresets();
    const std::pair<double, int> configs[] = { { 48000.0, 512 }, { 44100.0, 64 }, { 96000.0, 64 } };
    for (const auto& preset : presets)
        for (const bool live : { false, true })
            for (const auto& [rate, block] : configs)
            {
                auto p = makeWithPreset (preset);
                configure (*p, rate, block, live);
                juce::AudioBuffer<float> buffer (p->getTotalNumOutputChannels(), block);
                juce::MidiBuffer midi;
                const int blocks = juce::jmax (1, (int) (seconds * rate / block));
                std::vector<float> samples;
                samples.reserve ((size_t) (2 * blocks * block));
                for (int b = 0; b < blocks; ++b)
                {
                    buffer.clear();
                    p->processBlock (buffer, midi);
                    for (int i = 0; i < block; ++i)
                        for (int ch = 0; ch < 2; ++ch)
                            samples.push_back (buffer.getSample (std::min (ch, buffer.getNumChannels() - 1), i));
                }
                const std::string name = preset.name.toStdString() + (live ? " live " : " deck ")
                                       + std::to_string ((int) rate) + "/" + std::to_string (block);
                const long long count = (long long) samples.size();
                out << name << '\n';
                out.write (reinterpret_cast<const char*> (&count), sizeof (count));
                out.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) (count * (long long) sizeof (float)));
            }
    return out ? 0 : 1;
}

int compareRenders (const char* fileA, const char* fileB)
{
    std::ifstream a (fileA, std::ios::binary), b (fileB, std::ios::binary);
    if (! a || ! b)
    {
        std::fprintf (stderr, "cannot read the renders\n");
        return 1;
    }
    double worst = 0.0;
    std::string nameA, nameB;
    while (std::getline (a, nameA) && std::getline (b, nameB))
    {
        long long na = 0, nb = 0;
        a.read (reinterpret_cast<char*> (&na), sizeof (na));
        b.read (reinterpret_cast<char*> (&nb), sizeof (nb));
        if (nameA != nameB || na != nb || na < 0)
        {
            std::fprintf (stderr, "renders differ in layout at %s\n", nameA.c_str());
            return 1;
        }
        std::vector<float> sa ((size_t) na), sb ((size_t) nb);
        a.read (reinterpret_cast<char*> (sa.data()), (std::streamsize) (na * (long long) sizeof (float)));
        b.read (reinterpret_cast<char*> (sb.data()), (std::streamsize) (nb * (long long) sizeof (float)));
        double maxDiff = 0.0, peak = 0.0;
        long long firstDiff = -1;
        for (size_t i = 0; i < sa.size(); ++i)
        {
            const double d = std::fabs ((double) sa[i] - (double) sb[i]);
            if (d > 0.0 && firstDiff < 0)
                firstDiff = (long long) i / 2;
            maxDiff = std::max (maxDiff, d);
            peak = std::max (peak, (double) std::fabs (sa[i]));
        }
        worst = std::max (worst, maxDiff);
        std::printf ("%-40s peak %8.5f  max diff %10.3g  first differing frame %lld\n", nameA.c_str(), peak, maxDiff,
                     firstDiff);
    }
    std::printf ("largest difference: %.3g\n", worst);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 20.0;
    bool quick = false;
    const char* dumpFile = nullptr;
    double onlyRate = 0.0;
    int onlyBlock = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp (argv[i], "--rate") == 0 && i + 1 < argc)
            onlyRate = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--block") == 0 && i + 1 < argc)
            onlyBlock = std::atoi (argv[++i]);
        else if (std::strcmp (argv[i], "--dump") == 0 && i + 1 < argc)
            dumpFile = argv[++i];
        else if (std::strcmp (argv[i], "--compare") == 0 && i + 2 < argc)
            return compareRenders (argv[i + 1], argv[i + 2]);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3;

    if (dumpFile != nullptr)
        return dumpRenders (dumpFile, seconds);

    const auto presets = bv::presets::listFactoryPresets();
    std::vector<double> rates = quick ? std::vector<double> { 48000.0 } : std::vector<double> { 44100.0, 48000.0, 96000.0 };
    std::vector<int> blocks = quick ? std::vector<int> { 512 } : std::vector<int> { 64, 512 };
    if (onlyRate > 0.0)
        rates = { onlyRate };
    if (onlyBlock > 0)
        blocks = { onlyBlock };

    std::printf ("%-24s %-5s %7s %6s %10s %10s %10s\n", "preset", "mode", "rate", "block", "x realtime", "mean %", "worst %");
    for (int index = 0; index < (quick ? std::min<int> (2, (int) presets.size()) : (int) presets.size()); ++index)
    {
        for (const bool live : { false, true })
            for (double rate : rates)
                for (int block : blocks)
                {
                    auto p = makeWithPreset (presets[(size_t) index]);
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
