#pragma once

// The host's play head as the position source reads it, once per block.

#include "engine/sequencing/Sequencer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace bv
{
/** What the play head says for this block (null gives "no play head"). Audio thread. */
HostClockInput readPlayHead (juce::AudioPlayHead* playHead);
} // namespace bv
