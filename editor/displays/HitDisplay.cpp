/*
 * Renders one drum hit offline and draws it as a filled envelope with its length. A dirty flag
 * links the two halves: markChanged sets it and asks for a repaint, and paint renders first when
 * it is set, so several changes between two paints cost one render. The render leaves its result
 * in waveform and durationMs, which paint reads. Subclasses provide startVoice, called once per
 * render, and renderVoice, called block by block after it.
 */
#include "editor/displays/HitDisplay.h"

#include "editor/displays/DisplayCard.h"
#include "editor/look/Theme.h"

#include <algorithm>
#include <cmath>

namespace bv
{
HitDisplay::HitDisplay()
{
    setOpaque (false);
}

void HitDisplay::markChanged()
{
    dirty = true;
    repaint();
}

void HitDisplay::renderIfDirty()
{
    if (dirty)
        renderHit();
}

void HitDisplay::renderHit()
{
    // Cleared before rendering, so a hit that turns out silent and returns early is not rendered
    // again at each paint.
    dirty = false;
    waveform.clear();
    durationMs = 0.0;

    std::vector<float> work ((size_t) maxHitSamples, 0.0f);
    startVoice();

    // Render until eight quiet blocks in a row or the 2.5 s limit.
    int rendered = 0, quietBlocks = 0;
    float peak = 0.0f;
    while (rendered < maxHitSamples)
    {
        // The last block is cut to fit the buffer: after 215 full blocks (110080 samples) only 170
        // remain.
        const int n = std::min (renderBlock, maxHitSamples - rendered);
        renderVoice (work.data() + rendered, n);
        float blockPeak = 0.0f;
        for (int i = rendered; i < rendered + n; ++i)
            blockPeak = std::max (blockPeak, std::abs (work[(size_t) i]));
        peak = std::max (peak, blockPeak);
        rendered += n;
        if (blockPeak >= 1.0e-4f)
            quietBlocks = 0;
        else if (++quietBlocks >= 8)
            break;
    }

    // A silent hit leaves the waveform empty and the length at zero, so paint shows the card and
    // caption alone.
    if (! (peak >= 1.0e-5f))
        return;

    // Keep up to the last sample above -48 dB of the peak, but at least 20 ms.
    int end = rendered;
    if (rendered >= 2)
    {
        const float floor = 0.004f * peak;
        end = 0;
        for (int i = rendered; --i >= 0;)
            if (std::abs (work[(size_t) i]) >= floor)
            {
                end = i + 1;
                break;
            }
    }
    // 882 samples are 20 ms at 44100 Hz. A hit that fades after 300 samples is kept to 882 and
    // reads 20 ms.
    const int length = std::min (rendered, std::max (end, 882));
    waveform.resize ((size_t) length);
    for (int i = 0; i < length; ++i)
        waveform[(size_t) i] = juce::jlimit (-1.0f, 1.0f, work[(size_t) i]);
    durationMs = length * 1000.0 / renderRate;
}

juce::Path HitDisplay::makeEnvelopePath (float y0, float halfHeight) const
{
    const int w = getWidth();
    const int columns = std::max (2, (int) std::max (0, w - 16));
    const auto count = (double) waveform.size();
    std::vector<float> lows ((size_t) columns), highs ((size_t) columns);
    for (int j = 0; j < columns; ++j)
    {
        // Each column reads one sample past its own share, so neighbours overlap and the outline
        // stays joined. With 882 samples in 100 columns, column 0 reads samples 0 to 8 and column
        // 1 starts at 8.
        const int start = (int) std::floor (j / (double) columns * count);
        const int next = (int) std::floor ((j + 1) / (double) columns * count);
        const int end = std::min ((int) count, std::max (next, start + 1) + 1);
        float lo = 0.0f, hi = 0.0f;
        if (start < end)
        {
            const auto range = std::minmax_element (waveform.begin() + start, waveform.begin() + end);
            lo = *range.first;
            hi = *range.second;
        }
        lows[(size_t) j] = lo;
        highs[(size_t) j] = hi;
    }

    const auto xAt = [&] (int j) { return 8.0f + (float) j * (float) (w - 16) / (float) (columns - 1); };
    juce::Path path;
    path.startNewSubPath (xAt (0), y0 - halfHeight * highs[0]);
    for (int j = 1; j < columns; ++j)
        path.lineTo (xAt (j), y0 - halfHeight * highs[(size_t) j]);
    // The lower edge runs back from right to left to close the shape; the extra half pixel keeps
    // silent stretches visible as a thin line.
    for (int j = columns; --j >= 0;)
        path.lineTo (xAt (j), y0 - halfHeight * lows[(size_t) j] + 0.5f);
    path.closeSubPath();
    return path;
}

juce::StringArray HitDisplay::getLengthTexts (double ms)
{
    if (! (ms > 0.0))
        return {};
    juce::StringArray texts { juce::String (juce::roundToInt (ms)) + " ms" };
    // Past a second, seconds with one decimal say nearly as much in fewer glyphs.
    if (ms >= 999.5)
        texts.add (juce::String (ms / 1000.0, 1) + " s");
    return texts;
}

void HitDisplay::paint (juce::Graphics& g)
{
    renderIfDirty();

    const int w = getWidth(), h = getHeight();
    // The plot spans from y = 26 to 6 pixels above the bottom: a height of 100 gives a plot of 68
    // centred on 60.
    const float plotHeight = (float) std::max (0, std::max (0, h - 20) - 12);
    const float y0 = 26.0f + plotHeight / 2.0f;
    paintDisplayCard (g, w, h, y0);

    const auto colour = active ? accent : theme::textDim.withAlpha ((juce::uint8) 0x99);
    if (waveform.size() > 1)
    {
        const auto path = makeEnvelopePath (y0, plotHeight / 2.0f);
        if (active)
            juce::DropShadow (colour, 8, {}).drawForPath (g, path);
        g.setColour (colour.withAlpha (active ? 0.9f : 0.5f));
        g.fillPath (path);
    }

    paintDisplayCaption (g, w, h, active ? caption : juce::String ("OFF"), getLengthTexts (durationMs));
}
}
