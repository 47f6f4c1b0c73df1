/*
 * Finds, cleans, stores and converts slice start points, counted in frames, and reads the loop
 * they cut. makeInitialSlices tries detectSlices on a loop from readSliceFile and falls back to
 * makeEqualSlices. Lists are meant to pass through normaliseSlicePoints before SliceList::store,
 * which limits their number but does not check their values.
 */
#include "engine/samples/Slicer.h"

#include "engine/samples/SampleFileReading.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace bv
{
void SliceList::store (const std::vector<int>& normalised) noexcept
{
    const int n = std::min ((int) normalised.size(), maxSlices);
    for (int i = 0; i < n; ++i)
        points[i].store (normalised[(size_t) i]);
    // Stored after the points, so a reader that sees a larger count finds the new entries in
    // place. When a list shrinks from 8 to 3, the old entries stay behind the count.
    count.store (n);
    changeCounter.fetch_add (1);
}

int SliceList::getCount() const noexcept
{
    return std::clamp (count.load(), 0, maxSlices);
}

std::vector<int> SliceList::getPoints() const
{
    // Read once, so the vector's size and the loop agree even if a store comes in between.
    const int n = getCount();
    std::vector<int> result ((size_t) n);
    for (int i = 0; i < n; ++i)
        result[(size_t) i] = points[i].load();
    return result;
}

std::vector<int> normaliseSlicePoints (std::vector<int> points, int sampleLength)
{
    // Points come from stored text too, so anything outside the sample is dropped
    // here rather than reaching the voice.
    points.erase (
        std::remove_if (points.begin(), points.end(), [sampleLength] (int p) { return p < 0 || p >= sampleLength; }),
        points.end());
    // unique removes only neighbours that are equal, so the sort must come first. With length
    // 1000, the points 900, 300, 300, -5 and 2000 end as 0, 300, 900.
    std::sort (points.begin(), points.end());
    points.erase (std::unique (points.begin(), points.end()), points.end());

    if (! points.empty() && points.front() != 0)
        points.insert (points.begin(), 0);

    // The cut follows the insertion of 0: 64 points without a 0 become 65, and the last is
    // dropped.
    if ((int) points.size() > SliceList::maxSlices)
        points.resize ((size_t) SliceList::maxSlices);
    return points;
}

juce::String formatSlicePoints (const std::vector<int>& points)
{
    juce::StringArray texts;
    for (int p : points)
        texts.add (juce::String (p));
    return texts.joinIntoString (" ");
}

std::vector<int> parseSlicePoints (const juce::String& text)
{
    std::vector<int> result;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", ""))
    {
        // Two spaces in a row give an empty token, which must not turn into a point at 0.
        if (token.isEmpty())
            continue;

        auto p = token.getCharPointer();
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
            ++p;

        bool negative = false;
        // Takes one sign only: "+-5" stops at the minus and gives 0.
        if (*p == '-' || *p == '+')
            negative = (*p++ == '-');

        long long value = 0;
        while (*p >= '0' && *p <= '9')
        {
            // Capping at each digit keeps long digit runs from overflowing. The cap is one above
            // INT_MAX so that INT_MIN can still be reached by negation; the clamp below brings
            // positive values back into range.
            value = std::min (value * 10 + (long long) (*p - '0'), (long long) INT_MAX + 1);
            ++p;
        }
        if (negative)
            value = -value;
        result.push_back ((int) std::clamp (value, (long long) INT_MIN, (long long) INT_MAX));
    }
    return result;
}

namespace dsp
{
std::vector<int> makeEqualSlices (int length, int count)
{
    count = std::clamp (count, 1, SliceList::maxSlices);
    std::vector<int> points ((size_t) count);
    // Length 1000 in 3 slices gives 0, 333 and 666, the last slice taking the remainder. A length
    // below count repeats points, which normalising removes.
    for (int i = 0; i < count; ++i)
        points[(size_t) i] = (int) ((int64_t) i * (int64_t) length / (int64_t) count);
    return points;
}

std::vector<int> detectSlices (const SliceSample& sample, float sensitivity)
{
    constexpr int hop = 256, window = 512;
    std::vector<int> result { 0 };

    const int length = sample.getNumFrames();
    if (length < 2048 || (int) sample.right.size() != length)
        return result;

    const float* l = sample.left.data();
    const float* r = sample.right.data();

    // Counts windows that fit entirely: 2048 frames give 6, the last ending at 1792.
    const int frames = std::max (0, (length - window) / hop);
    std::vector<double> energy ((size_t) frames);
    for (int k = 0; k < frames; ++k)
    {
        double sum = 0.0;
        for (int i = k * hop; i < k * hop + window; ++i)
        {
            const double m = ((double) l[i] + (double) r[i]) * 0.5;
            sum += m * m;
        }
        // The small addend keeps log10 away from zero; digital silence comes out as -100 dB.
        energy[(size_t) k] = 10.0 * std::log10 (sum / window + 1.0e-10);
    }

    const double s = std::clamp ((double) sensitivity, 0.0, 1.0);
    const double threshold = 12.0 - 9.0 * s;
    const int spacing = (int) (sample.sampleRate * 0.06 / hop);
    // Lets the first window tested pass the spacing check. At 48 kHz the spacing is 11 hops.
    int lastOnset = -spacing;

    // Starts at 4 because the average below looks back four windows.
    for (int k = 4; k < frames && (int) result.size() < SliceList::maxSlices; ++k)
    {
        const double e = energy[(size_t) k];
        const double before =
            (energy[(size_t) k - 1] + energy[(size_t) k - 2] + energy[(size_t) k - 3] + energy[(size_t) k - 4]) * 0.25;
        if (! (e > -50.0 && e - before > threshold && k - lastOnset >= spacing))
            continue;

        // Searches from one hop before window k to that window's end: for k = 40, frames 9984 to
        // 10752.
        const int w0 = std::max (0, (k - 1) * hop);
        const int w1 = std::min ((k + 2) * hop, length);

        float peak = 0.0f;
        for (int i = w0; i < w1; ++i)
            peak = std::max (peak, std::abs (l[i]) + std::abs (r[i]));

        int point = w0;
        for (int i = w0; i < w1; ++i)
        {
            if (std::abs (l[i]) + std::abs (r[i]) > 0.1f * peak)
            {
                // Starts 32 frames ahead of the first value above a tenth of the peak, so the
                // attack is not clipped, but not before the searched range.
                point = std::max (w0, i - 32);
                break;
            }
        }

        // At low rates the spacing rounds to 0 (at 1000 Hz, 60 / 256), so neighbouring windows can
        // find the same attack; this keeps the points ascending and apart.
        if (point > result.back() + 64)
            result.push_back (point);
        lastOnset = k;
    }
    return result;
}

std::shared_ptr<const SliceSample> readSliceFile (juce::AudioFormatManager& formats, const juce::File& file,
                                                  juce::String* error)
{
    constexpr double maxSeconds = 60.0;
    auto audio = readAudioFile (formats, file, maxSeconds, 2);
    if (error != nullptr)
        *error = audio.error;
    if (audio.buffer.getNumSamples() < 1)
        return nullptr;

    auto sample = std::make_shared<SliceSample>();
    try
    {
        const int n = audio.buffer.getNumSamples();
        const float* left = audio.buffer.getReadPointer (0);
        // A mono file has no channel 1, so channel 0 fills both sides.
        const float* right = audio.buffer.getReadPointer (audio.buffer.getNumChannels() > 1 ? 1 : 0);
        sample->left.assign (left, left + n);
        sample->right.assign (right, right + n);
    }
    catch (const std::bad_alloc&)
    {
        if (error != nullptr)
            *error = sampleMemoryError;
        return nullptr;
    }
    sample->sampleRate = audio.sampleRate;

    float peak = 0.0f;
    // One peak for both sides, so that scaling keeps the stereo balance.
    for (size_t i = 0; i < sample->left.size(); ++i)
        peak = std::max ({ peak, std::abs (sample->left[i]), std::abs (sample->right[i]) });
    if (peak > 1.0f)
    {
        for (size_t i = 0; i < sample->left.size(); ++i)
        {
            sample->left[i] /= peak;
            sample->right[i] /= peak;
        }
    }
    return sample;
}

std::vector<int> makeInitialSlices (const SliceSample& sample)
{
    auto points = detectSlices (sample, 0.5f);
    // detectSlices puts in 0 itself, so a single point means that no onset was found.
    if (points.size() < 2)
        points = makeEqualSlices (sample.getNumFrames(), 8);
    return points;
}
} // namespace dsp
} // namespace bv
