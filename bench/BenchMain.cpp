// Offline render benchmark: each factory preset, deck A alone and Live mode with
// both decks, the mixer and an XY effect, at several rates and block sizes.
// Prints the real-time factor (and, when h2cli is installed, its ratios to Hydrogen's
// command-line renderer once started and as a whole process), block times as a share
// of the block period, and peak memory. Asserts nothing.
//
// Each configuration is rendered --runs times from a fresh processor; every block
// keeps its fastest time over the runs, so one preempted block does not read as a
// spike. "worst" is the largest of those, "p99.9" their 99.9th percentile; "first",
// "load" and "start" are the blocks right after prepareToPlay, a preset load and a
// Live start.
//
//   velmora_bench [--seconds S] [--quick] [--rate R] [--block N] [--runs N]
//       --rate and --block replace the rates and block sizes of the matrix
//   velmora_bench --once deck|live [--rate R] [--block N] [--seconds S]
//       renders the default sound once (for timing the whole process from outside)
//   velmora_bench --dump FILE [--seconds S]   writes renders of every preset for comparison
//   velmora_bench --compare FILE_A FILE_B     prints the largest difference per render

#include "processor/PluginProcessor.h"
#include "processor/Presets.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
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
    double realTimeFactor = 0.0; // of the fastest run
    double meanShare = 0.0; // mean of each block's fastest time
    double worstShare = 0.0; // the largest of each block's fastest time
    double p999Share = 0.0; // 99.9th percentile of each block's fastest time
    double firstShare = 0.0; // the first block after prepareToPlay
    double loadShare = 0.0; // the first block after a preset load
    double startShare = -1.0; // the first block after a Live start (Live rows only)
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

std::unique_ptr<BrumvelAudioProcessor> makeWithPreset (const juce::ValueTree& preset)
{
    std::unique_ptr<BrumvelAudioProcessor> p (dynamic_cast<BrumvelAudioProcessor*> (createPluginFilter()));
    if (preset.isValid())
        p->loadPreset (preset, false);
    return p;
}

// One timed render from a fresh processor. Nothing warms it up: block 0 is the first
// after prepareToPlay (and for Live a Live start too); a third of the way in the preset
// is loaded again; for Live, two thirds in, Live is stopped until it has faded out and
// started again. The block indices of those events are the same in every run.
struct RunTimes
{
    std::vector<double> blocks;
    int loadBlock = -1, startBlock = -1;
};

RunTimes timeOneRun (const juce::ValueTree& preset, double rate, int block, double seconds, bool live)
{
    auto p = makeWithPreset (preset);
    configure (*p, rate, block, live);

    juce::AudioBuffer<float> buffer (p->getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi;
    const int count = juce::jmax (3, (int) (seconds * rate / block));
    const int maxFadeBlocks = juce::jmax (1, (int) rate / block);
    RunTimes times;
    times.blocks.reserve ((size_t) (count + maxFadeBlocks + 1));

    auto timeBlock = [&] {
        const double t0 = threadCpuSeconds();
        p->processBlock (buffer, midi);
        times.blocks.push_back (threadCpuSeconds() - t0);
    };

    for (int i = 0; i < count; ++i)
    {
        if (i == count / 3)
        {
            p->loadPreset (preset, false);
            times.loadBlock = (int) times.blocks.size();
        }
        if (live && i == 2 * count / 3)
        {
            p->setParameterFromUi ("liveOn", 0.0f);
            for (int k = 0; k < maxFadeBlocks && p->isLiveRunning(); ++k)
                timeBlock();
            p->setParameterFromUi ("liveOn", 1.0f);
            times.startBlock = (int) times.blocks.size();
        }
        timeBlock();
    }
    return times;
}

Result run (const juce::ValueTree& preset, double rate, int block, double seconds, bool live, int runs)
{
    const double period = block / rate;
    std::vector<double> fastest;
    double bestTotal = 0.0;
    RunTimes last;
    for (int r = 0; r < runs; ++r)
    {
        last = timeOneRun (preset, rate, block, seconds, live);
        double total = 0.0;
        for (double t : last.blocks)
            total += t;
        bestTotal = r == 0 ? total : std::min (bestTotal, total);
        if (fastest.empty())
            fastest = last.blocks;
        for (size_t i = 0; i < fastest.size() && i < last.blocks.size(); ++i)
            fastest[i] = std::min (fastest[i], last.blocks[i]);
    }

    Result result;
    const auto n = fastest.size();
    if (n == 0)
        return result;
    result.realTimeFactor = bestTotal > 0.0 ? (double) last.blocks.size() * period / bestTotal : 0.0;
    double sum = 0.0;
    for (double t : fastest)
        sum += t;
    result.meanShare = sum / (double) n / period;
    result.worstShare = *std::max_element (fastest.begin(), fastest.end()) / period;
    result.firstShare = fastest[0] / period;
    if (last.loadBlock >= 0 && (size_t) last.loadBlock < n)
        result.loadShare = fastest[(size_t) last.loadBlock] / period;
    if (last.startBlock >= 0 && (size_t) last.startBlock < n)
        result.startShare = fastest[(size_t) last.startBlock] / period;
    auto sorted = fastest;
    std::sort (sorted.begin(), sorted.end());
    result.p999Share = sorted[std::min (n - 1, (size_t) std::ceil (0.999 * (double) n) - 1)] / period;
    return result;
}

// The blocks `--once` renders for a length: at least the length, in whole blocks.
int onceBlockCount (double seconds, double rate, int block)
{
    return juce::jmax (1, (int) std::ceil (seconds * rate / block));
}

// The CPU time (user + system, every thread) a program takes from start to exit, run with
// HOME at `home` and no input or output; 0 when it does not start or does not exit with 0.
double processCpuSeconds (const std::vector<std::string>& args, const juce::File& home)
{
    // Everything the child needs is made before the fork: it only redirects and starts.
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back (const_cast<char*> (arg.c_str()));
    argv.push_back (nullptr);
    const std::string homeVar = "HOME=" + home.getFullPathName().toStdString();
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "HOME=", 5) != 0)
            envp.push_back (*e);
    envp.push_back (const_cast<char*> (homeVar.c_str()));
    envp.push_back (nullptr);

    const pid_t pid = fork();
    if (pid == 0)
    {
        const int devNull = open ("/dev/null", O_RDWR);
        dup2 (devNull, 0);
        dup2 (devNull, 1);
        dup2 (devNull, 2);
        execvpe (argv[0], argv.data(), envp.data());
        _exit (127);
    }
    if (pid < 0)
        return 0.0;
    int status = 0;
    rusage usage {};
    if (wait4 (pid, &status, 0, &usage) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return 0.0;
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6 + (double) usage.ru_stime.tv_sec
           + (double) usage.ru_stime.tv_usec * 1e-6;
}

// Seconds of audio in a WAV file; 0 when there is none.
double wavSeconds (const juce::File& wav)
{
    // JUCE's WAV reader takes a stream that exists: a missing render is no figure.
    auto stream = wav.createInputStream();
    if (stream == nullptr)
        return 0.0;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return 0.0;
    return (double) reader->lengthInSamples / reader->sampleRate;
}

// Writes a Hydrogen song again with its pattern sequence played `times` over, the rest as
// it is; false when the song has no pattern sequence or the copy cannot be written.
bool writeRepeatedSong (const juce::File& song, const juce::File& target, int times)
{
    const std::string text = song.loadFileAsString().toStdString(), openTag = "<patternSequence>",
                      closeTag = "</patternSequence>";
    const auto begin = text.find (openTag);
    const auto end = begin == std::string::npos ? std::string::npos : text.find (closeTag, begin);
    if (end == std::string::npos)
        return false;
    const auto groups = text.substr (begin + openTag.size(), end - begin - openTag.size());
    std::ofstream out (target.getFullPathName().toStdString(), std::ios::binary);
    out << text.substr (0, begin + openTag.size());
    for (int i = 0; i < times; ++i)
        out << groups;
    out << text.substr (end);
    out.close();
    return ! out.fail();
}

// One program's CPU time on a short and a long render of the same music, each the least
// over a few attempts. The long one less the short one is what the program spends per
// second of audio once it has started: its start-up, paid once by both, drops out.
struct RenderCost
{
    double shortSeconds = 0.0, longSeconds = 0.0; // of audio
    double shortCpu = 0.0, longCpu = 0.0;
    bool failed = false;

    void add (bool isLong, double seconds, double cpu)
    {
        failed = failed || cpu <= 0.0 || seconds <= 0.0;
        auto& best = isLong ? longCpu : shortCpu;
        best = best > 0.0 ? std::min (best, cpu) : cpu;
        (isLong ? longSeconds : shortSeconds) = seconds;
    }
    bool valid() const { return ! failed && longSeconds > shortSeconds && longCpu > shortCpu && shortCpu > 0.0; }
    /** Of the short render, start-up included. */
    double wholeRealTimeFactor() const { return shortSeconds / shortCpu; }
    double steadyMsPerSecond() const { return 1000.0 * (longCpu - shortCpu) / (longSeconds - shortSeconds); }
    double steadyRealTimeFactor() const { return 1000.0 / steadyMsPerSecond(); }
};

struct HydrogenComparison
{
    RenderCost h2, deck, live;
    bool valid() const { return h2.valid() && deck.valid() && live.valid(); }
    bool failed() const { return h2.failed || deck.failed || live.failed; }
};

constexpr int hydrogenAttempts = 3, hydrogenRepeats = 8;
constexpr double hydrogenRate = 48000.0;
constexpr int onceBlock = 512;

// The command-line renderer of the drum machine we compare against, when installed, on
// its bundled demo song at 48 kHz, once as it is and once with its pattern sequence
// played eight times; and this program's `--once` renders of the default sound, deck and
// Live, of the same two lengths. Every figure is the CPU time of a whole process.
// Nothing (not valid) when the renderer or the song is missing or a render fails.
HydrogenComparison compareWithHydrogen()
{
    HydrogenComparison result;
    const juce::File song ("/usr/share/hydrogen/data/demo_songs/TR808kit-demo.h2song");
    if (! song.existsAsFile() || std::system ("command -v h2cli >/dev/null 2>&1") != 0)
        return result;

    // A folder of this process's own (made atomically), so benchmarks run side by side
    // never share or delete each other's songs and renders.
    std::string pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("bench-h2-XXXXXX")
                              .getFullPathName()
                              .toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        return result;
    const juce::File folder (pattern);
    const auto repeated = folder.getChildFile ("repeated.h2song"), wav = folder.getChildFile ("song.wav");
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto rate = std::to_string ((int) hydrogenRate), block = std::to_string (onceBlock);

    if (writeRepeatedSong (song, repeated, hydrogenRepeats))
        for (int attempt = 0; attempt < hydrogenAttempts && ! result.failed(); ++attempt)
            for (const bool isLong : { false, true })
            {
                wav.deleteFile();
                const auto songPath = (isLong ? repeated : song).getFullPathName().toStdString();
                const double cpu = processCpuSeconds (
                    { "h2cli", "-s", songPath, "-o", wav.getFullPathName().toStdString(), "-r", rate, "-d", "alsa" },
                    folder);
                const double seconds = cpu > 0.0 ? wavSeconds (wav) : 0.0;
                result.h2.add (isLong, seconds, cpu);
                if (result.h2.failed)
                    break;

                char length[32];
                std::snprintf (length, sizeof (length), "%.17g", seconds);
                const double rendered = onceBlockCount (seconds, hydrogenRate, onceBlock) * onceBlock / hydrogenRate;
                for (auto* cost : { &result.deck, &result.live })
                    cost->add (
                        isLong, rendered,
                        processCpuSeconds ({ self.toStdString(), "--once", cost == &result.deck ? "deck" : "live",
                                             "--rate", rate, "--block", block, "--seconds", length },
                                           folder));
            }
    folder.deleteRecursively();
    return result;
}

void printHydrogenComparison (const HydrogenComparison& c)
{
    std::printf ("h2cli (Hydrogen) on its TR808 demo song at %.0f kHz, CPU time of the whole process, best of %d:\n",
                 hydrogenRate / 1000.0, hydrogenAttempts);
    std::printf ("  whole process %.1f s of audio in %.3f s: %6.1f x real time (its start-up included)\n",
                 c.h2.shortSeconds, c.h2.shortCpu, c.h2.wholeRealTimeFactor());
    std::printf ("  steady state  %.2f ms per second of audio: %6.1f x real time (the song %d times, %.1f s, "
                 "less the song once)\n",
                 c.h2.steadyMsPerSecond(), c.h2.steadyRealTimeFactor(), hydrogenRepeats, c.h2.longSeconds);
    std::printf ("velmora --once, the default sound at %.0f kHz / %d, the same two lengths the same way:\n",
                 hydrogenRate / 1000.0, onceBlock);
    for (const auto* cost : { &c.deck, &c.live })
        std::printf ("  %s steady state  %.2f ms per second of audio: %6.1f x real time, %.2f x h2cli\n",
                     cost == &c.deck ? "deck" : "live", cost->steadyMsPerSecond(), cost->steadyRealTimeFactor(),
                     c.h2.steadyMsPerSecond() / cost->steadyMsPerSecond());
}

// Renders the default sound once (no preset), for timing whole processes from outside.
int renderOnce (bool live, double rate, int block, double seconds)
{
    auto p = makeWithPreset ({});
    configure (*p, rate, block, live);
    juce::AudioBuffer<float> buffer (p->getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi;
    const int count = onceBlockCount (seconds, rate, block);
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        p->processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, block));
    }
    std::printf ("rendered %.1f s (%s), peak %.3f\n", count * block / rate, live ? "live" : "deck", peak);
    return 0;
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
                auto p = makeWithPreset (bv::presets::loadListedPreset (preset));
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
                out.write (reinterpret_cast<const char*> (samples.data()),
                           (std::streamsize) (count * (long long) sizeof (float)));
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
    double worst = 0.0, worstRms = 0.0;
    const auto dbfs = [] (double v) { return v > 0.0 ? 20.0 * std::log10 (v) : -999.0; };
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
        double maxDiff = 0.0, peak = 0.0, squares = 0.0;
        long long firstDiff = -1;
        for (size_t i = 0; i < sa.size(); ++i)
        {
            const double d = std::fabs ((double) sa[i] - (double) sb[i]);
            if (d > 0.0 && firstDiff < 0)
                firstDiff = (long long) i / 2;
            maxDiff = std::max (maxDiff, d);
            squares += d * d;
            peak = std::max (peak, (double) std::fabs (sa[i]));
        }
        const double rms = sa.empty() ? 0.0 : std::sqrt (squares / (double) sa.size());
        worst = std::max (worst, maxDiff);
        worstRms = std::max (worstRms, rms);
        std::printf (
            "%-40s peak %8.5f  max diff %10.3g (%7.1f dBFS)  rms diff %7.1f dBFS  first differing frame %lld\n",
            nameA.c_str(), peak, maxDiff, dbfs (maxDiff), dbfs (rms), firstDiff);
    }
    std::printf ("largest difference: %.3g (%.1f dBFS peak), largest rms difference %.1f dBFS\n", worst, dbfs (worst),
                 dbfs (worstRms));
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 20.0;
    bool quick = false;
    const char* dumpFile = nullptr;
    const char* onceMode = nullptr;
    double onlyRate = 0.0;
    int onlyBlock = 0;
    int runs = 3;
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
        else if (std::strcmp (argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--once") == 0 && i + 1 < argc)
            onceMode = argv[++i];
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
    if (onceMode != nullptr)
        return renderOnce (std::strcmp (onceMode, "live") == 0, onlyRate > 0.0 ? onlyRate : 48000.0,
                           onlyBlock > 0 ? onlyBlock : 512, seconds);

    // h2cli's real-time factors, steady state and whole process; 0 when it is not there.
    const auto hydrogen = compareWithHydrogen();
    const double steadyReference = hydrogen.valid() ? hydrogen.h2.steadyRealTimeFactor() : 0.0,
                 wholeReference = hydrogen.valid() ? hydrogen.h2.wholeRealTimeFactor() : 0.0;
    if (hydrogen.valid())
        printHydrogenComparison (hydrogen);

    const auto presets = bv::presets::listFactoryPresets();
    std::vector<double> rates =
        quick ? std::vector<double> { 48000.0 } : std::vector<double> { 44100.0, 48000.0, 96000.0 };
    std::vector<int> blocks = quick ? std::vector<int> { 512 } : std::vector<int> { 64, 512 };
    if (onlyRate > 0.0)
        rates = { onlyRate };
    if (onlyBlock > 0)
        blocks = { onlyBlock };
    if (quick)
        runs = std::min (runs, 2);

    std::printf ("%-20s %-4s %6s %5s %8s %6s %6s %7s %7s %7s %7s %7s %7s\n", "preset", "mode", "rate", "block", "x rt",
                 "x h2", "x h2w", "mean%", "worst%", "p99.9%", "first%", "load%", "start%");
    struct Sum
    {
        double factor = 0.0;
        int count = 0;
    };
    std::map<std::string, Sum> sums;
    for (int index = 0; index < (quick ? std::min<int> (2, (int) presets.size()) : (int) presets.size()); ++index)
    {
        const auto tree = bv::presets::loadListedPreset (presets[(size_t) index]);
        for (const bool live : { false, true })
            for (double rate : rates)
                for (int block : blocks)
                {
                    const auto r = run (tree, rate, block, quick ? juce::jmin (seconds, 2.0) : seconds, live, runs);
                    char start[16] = "-";
                    if (r.startShare >= 0.0)
                        std::snprintf (start, sizeof (start), "%7.3f", 100.0 * r.startShare);
                    char steadyRatio[16] = "-", wholeRatio[16] = "-";
                    if (hydrogen.valid())
                    {
                        std::snprintf (steadyRatio, sizeof (steadyRatio), "%6.2f", r.realTimeFactor / steadyReference);
                        std::snprintf (wholeRatio, sizeof (wholeRatio), "%6.2f", r.realTimeFactor / wholeReference);
                    }
                    std::printf ("%-20.20s %-4s %6.0f %5d %8.1f %6s %6s %7.3f %7.3f %7.3f %7.3f %7.3f %7s\n",
                                 presets[(size_t) index].name.toRawUTF8(), live ? "live" : "deck", rate, block,
                                 r.realTimeFactor, steadyRatio, wholeRatio, 100.0 * r.meanShare, 100.0 * r.worstShare,
                                 100.0 * r.p999Share, 100.0 * r.firstShare, 100.0 * r.loadShare, start);
                    std::fflush (stdout);
                    auto& sum = sums[std::string (live ? "live " : "deck ") + std::to_string ((int) rate) + "/"
                                     + std::to_string (block)];
                    sum.factor += r.realTimeFactor;
                    ++sum.count;
                }
    }
    for (const auto& [name, sum] : sums)
    {
        const double mean = sum.factor / sum.count;
        if (hydrogen.valid())
            std::printf ("mean %-14s %8.1f x real time, %.2f x h2cli steady state, %.2f x h2cli whole process\n",
                         name.c_str(), mean, mean / steadyReference, mean / wholeReference);
        else
            std::printf ("mean %-14s %8.1f x real time\n", name.c_str(), mean);
    }
    std::printf ("peak memory: %ld KiB\n", peakMemoryKb());
    return 0;
}
