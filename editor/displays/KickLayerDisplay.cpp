/*
 * Shows a single kick layer by playing it through a private kick voice. setSettings builds a full
 * kick setting around the layer, with the other layer off and mix and accent at zero, then marks
 * the hit as changed. The base class later calls startVoice and renderVoice, which read that
 * stored setting and sample.
 */
#include "editor/displays/KickLayerDisplay.h"

namespace bv
{
namespace
{
// An exact comparison of the fields; a layer field added later must join it, or changing that
// field alone will not redraw the hit.
bool sameLayer (const dsp::KickLayerSettings& a, const dsp::KickLayerSettings& b) noexcept
{
    return a.type == b.type && a.on == b.on && a.level == b.level && a.tune == b.tune && a.decay == b.decay
           && a.pitch == b.pitch && a.pitchDecay == b.pitchDecay && a.tone == b.tone && a.character == b.character
           && a.click == b.click && a.clickTone == b.clickTone && a.drive == b.drive && a.cutoff == b.cutoff
           && a.resonance == b.resonance;
}
}

KickLayerDisplay::KickLayerDisplay()
{
    voice.prepare (renderRate, renderBlock);
}

void KickLayerDisplay::setSettings (const dsp::KickLayerSettings& newLayer,
                                    std::shared_ptr<const dsp::SampleData> newSample)
{
    // Dropped before the comparison, so a new sample on a layer that plays none causes no render.
    if (newLayer.type != dsp::kickLayerSample)
        newSample = nullptr;
    if (hasSettings && sameLayer (newLayer, layer) && newSample == sample)
        return;

    layer = newLayer;
    settings = {};
    settings.layers[0] = newLayer;
    settings.layers[0].on = true;
    settings.layers[1].on = false;
    settings.mix = 0.0f;
    settings.accent = 0.0f;
    settings.gain = 1.0f;
    sample = std::move (newSample);
    hasSettings = true;
    // The layer was forced on for the render; its real switch only decides whether the hit is
    // drawn lit or dimmed as OFF.
    active = newLayer.on;
    markChanged();
}

void KickLayerDisplay::startVoice()
{
    // The voice is reused between renders, so it is silenced before each new trigger.
    voice.silence();
    voice.trigger (0.85f, false, settings);
}

void KickLayerDisplay::renderVoice (float* buffer, int numSamples)
{
    dsp::KickSampleView view;
    if (sample != nullptr)
    {
        view.data = sample->samples.data();
        view.length = sample->getNumSamples();
        view.sampleRate = sample->sampleRate;
    }
    voice.render (buffer, numSamples, settings, view);
}
}
