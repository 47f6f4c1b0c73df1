/*
 * Turns the host's play head into a HostClockInput, keeping the struct's defaults wherever the
 * host reports nothing.
 */
#include "processor/PlayHeadReader.h"

namespace bv
{
HostClockInput readPlayHead (juce::AudioPlayHead* playHead)
{
    HostClockInput host;
    if (playHead == nullptr)
        return host;

    // Stays true even when getPosition() comes back empty.
    host.hasPlayHead = true;
    if (const auto info = playHead->getPosition())
    {
        host.isPlaying = info->getIsPlaying();
        if (const auto bpm = info->getBpm())
            host.bpm = *bpm;
        if (const auto ppq = info->getPpqPosition())
            host.ppqPosition = *ppq;
    }
    return host;
}
} // namespace bv
