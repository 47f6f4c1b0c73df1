#pragma once

// The snare / clap hit, or the snare's sample when one is loaded.

#include "editor/displays/DrumHitDisplay.h"
#include "engine/voices/SnareVoice.h"

namespace bv
{
class SnareDisplay : public DrumHitDisplay<dsp::SnareVoice, dsp::SnareSettings>
{
protected:
    dsp::SampleHitSettings getSampleHitSettings() const override
    {
        return dsp::SampleHitSettings::fromSnare (settings);
    }
};
}
