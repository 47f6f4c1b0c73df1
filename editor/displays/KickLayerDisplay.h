#pragma once

// One kick layer's hit: the layer alone, forced on, through the display's own kick voice.

#include "editor/displays/HitDisplay.h"
#include "engine/voices/KickVoice.h"
#include "engine/samples/SampleData.h"
#include "engine/voices/VoiceSettings.h"

#include <memory>

namespace bv
{
class KickLayerDisplay : public HitDisplay
{
public:
    KickLayerDisplay();

    /** New layer values and its sample (may be null; dropped unless the layer plays a sample).
        Identical values and the same sample object change nothing. */
    void setSettings (const dsp::KickLayerSettings& layer, std::shared_ptr<const dsp::SampleData> sample);

protected:
    void startVoice() override;
    void renderVoice (float* buffer, int numSamples) override;

private:
    dsp::KickVoice voice;
    dsp::KickLayerSettings layer;
    dsp::KickSettings settings;
    std::shared_ptr<const dsp::SampleData> sample;
    bool hasSettings = false;
};
}
