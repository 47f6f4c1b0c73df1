#pragma once

// A closed or open hat's hit, or its sample when one is loaded.

#include "editor/displays/DrumHitDisplay.h"
#include "engine/voices/HatVoice.h"

namespace bv
{
class HatDisplay : public DrumHitDisplay<dsp::HatVoice, dsp::HatSettings>
{
public:
    explicit HatDisplay (bool isOpen) : open (isOpen) {}

    const bool open;

protected:
    dsp::SampleHitSettings getSampleHitSettings() const override
    {
        return dsp::SampleHitSettings::fromHat (settings, open);
    }
};
}
