#pragma once

// A hit display for a drum that plays either its synthesised voice or a one-shot sample
// (the snare and the hats): whichever the sound uses, through the display's own voices.

#include "editor/displays/HitDisplay.h"
#include "engine/voices/DrumSettings.h"
#include "engine/samples/SampleData.h"
#include "engine/voices/SampleHitVoice.h"

#include <memory>

namespace bv
{
template <typename Voice, typename Settings>
class DrumHitDisplay : public HitDisplay
{
public:
    DrumHitDisplay()
    {
        voice.prepare (renderRate);
        sampleVoice.prepare (renderRate);
    }

    /** New sound values and sample (may be null); identical ones change nothing. */
    void setSettings (const Settings& newSettings, std::shared_ptr<const dsp::SampleData> newSample)
    {
        if (hasSettings && newSettings == settings && newSample == sample)
            return;
        settings = newSettings;
        sample = std::move (newSample);
        hasSettings = true;
        markChanged();
    }

protected:
    /** How the sample plays with these settings. */
    virtual dsp::SampleHitSettings getSampleHitSettings() const = 0;

    void startVoice() override
    {
        voice.reset();
        sampleVoice.reset();
        if (sample != nullptr)
            sampleVoice.trigger (velocity, false, getSampleHitSettings());
        else
            voice.trigger (velocity, false, settings);
    }

    void renderVoice (float* buffer, int numSamples) override
    {
        if (sample != nullptr)
            sampleVoice.render (buffer, numSamples, getSampleHitSettings(), sample.get());
        else
            voice.render (buffer, numSamples, settings);
    }

    static constexpr float velocity = 0.85f;
    Voice voice;
    dsp::SampleHitVoice sampleVoice;
    Settings settings;
    std::shared_ptr<const dsp::SampleData> sample;
    bool hasSettings = false;
};
}
