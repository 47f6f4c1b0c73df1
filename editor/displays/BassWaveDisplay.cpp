/*
 * Renders a short stretch of the bass voice offline and draws it as a line. setSettings only
 * stores the sound and marks it dirty; the render waits for paint or renderIfDirty, so several
 * changes between two paints cost one render.
 */
#include "editor/displays/BassWaveDisplay.h"

#include "editor/displays/DisplayCard.h"
#include "editor/look/Theme.h"

#include <cmath>

namespace bv
{
namespace
{
// Exact float comparison is intended, as any difference must cause a new render. A field not
// compared here can change without the picture following.
bool sameBass (const dsp::BassSettings& a, const dsp::BassSettings& b) noexcept
{
    return a.oscillator == b.oscillator && a.sawLevel == b.sawLevel && a.sawDetune == b.sawDetune
           && a.sawMix == b.sawMix && a.sawWidth == b.sawWidth && a.wobbleRate == b.wobbleRate && a.bpm == b.bpm
           && a.subLevel == b.subLevel && a.subOctave == b.subOctave && a.cutoff == b.cutoff
           && a.resonance == b.resonance && a.envAmount == b.envAmount && a.envDecay == b.envDecay
           && a.attack == b.attack && a.decay == b.decay && a.sustain == b.sustain && a.release == b.release
           && a.glide == b.glide && a.drive == b.drive && a.accent == b.accent && a.duck == b.duck
           && a.duckTime == b.duckTime && a.gain == b.gain;
}

constexpr int reeseOscillator = 5;
}

BassWaveDisplay::BassWaveDisplay()
{
    voice.prepare (renderRate);
}

void BassWaveDisplay::setSettings (const dsp::BassSettings& newSettings, int newRootNote)
{
    if (newRootNote == rootNote && sameBass (newSettings, settings))
        return;
    settings = newSettings;
    rootNote = newRootNote;
    dirty = true;
    repaint();
}

int BassWaveDisplay::getPeriodCount (const dsp::BassSettings& s) noexcept
{
    if (s.oscillator == reeseOscillator)
        return 8;
    // The sub's period doubles with each octave down, so two of its periods need more root
    // periods: subOctave 1 gives 2 * 2 = 4.
    const int subPeriods = s.subLevel > 0.01f ? 1 << juce::jlimit (0, 2, s.subOctave) : 1;
    return 2 * subPeriods;
}

void BassWaveDisplay::renderIfDirty()
{
    if (dirty)
        renderWave();
}

void BassWaveDisplay::renderWave()
{
    dirty = false;
    // Works on a copy, because setSettings compares new values with the unmodified settings.
    auto s = settings;
    s.glide = 0.0f;
    s.accent = 0.0f;
    s.duck = 0.0f;
    s.gain = 1.0f;

    const double frequency = 440.0 * std::pow (2.0, (rootNote - 69) / 12.0);
    // Note 33 is 55 Hz, so two periods take 2 * 44100 / 55, rounded to 1604 samples. The upper
    // limit caps very low notes at one second.
    const int length = juce::jlimit (64, 44100, juce::roundToInt (getPeriodCount (s) * renderRate / frequency));
    std::vector<float> left ((size_t) (length + settleSamples), 0.0f), right (left.size(), 0.0f);
    voice.reset();
    voice.noteOn (rootNote, 1.0f, false, false);
    voice.render (left.data(), right.data(), (int) left.size(), s);

    // The length is at least 64, so samples always remain after the settling part. Only the left
    // channel is shown.
    waveform.assign (left.begin() + settleSamples, left.end());
    float peak = 0.0f;
    for (auto v : waveform)
        peak = std::max (peak, std::abs (v));
    // A nearly silent render becomes a flat line instead of being divided by a tiny peak.
    for (auto& v : waveform)
        v = peak > 1.0e-5f ? v / peak : 0.0f;
}

void BassWaveDisplay::paint (juce::Graphics& g)
{
    renderIfDirty();
    const int w = getWidth(), h = getHeight();
    paintDisplayCard (g, w, h, (float) h / 2.0f);

    const int count = (int) waveform.size();
    if (count > 1)
    {
        const int n = std::max (64, 2 * w);
        std::vector<float> values ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const double position = i / (double) (n - 1) * (count - 1);
            // The last point has position count - 1; stopping at count - 2 keeps at + 1 inside the
            // waveform, and frac = 1 then yields the final sample.
            const int at = std::min ((int) position, count - 2);
            const auto frac = (float) (position - at);
            values[(size_t) i] = waveform[(size_t) at] + frac * (waveform[(size_t) at + 1] - waveform[(size_t) at]);
        }
        paintWaveLine (g, w, h, values, getTrackColour (bass));
    }
    paintDisplayCaption (g, w, h, "OUTPUT");
}
}
