#include "engine/effects/EffectSettings.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{

namespace
{
bool isOn (float v) noexcept { return v > 0.5f; }
} // namespace

CompressorSettings makeCompressorSettings (const ParameterReader& read)
{
    CompressorSettings s;
    s.on = isOn (read ("compOn"));
    s.drive = read ("compDrive");
    s.threshold = read ("compThresh");
    s.ratio = read ("compRatio");
    s.attack = read ("compAttack");
    s.release = read ("compRelease");
    s.makeup = read ("compMakeup");
    s.tube = read ("compTube");
    s.mix = read ("compMix");
    return s;
}

LimiterSettings makeLimiterSettings (const ParameterReader& read)
{
    LimiterSettings s;
    s.on = isOn (read ("limOn"));
    s.inputDb = read ("limInput");
    s.ceilingDb = read ("limCeiling");
    s.releaseMs = read ("limRelease");
    return s;
}

ReverbSettings makeReverbSettings (const ParameterReader& read)
{
    ReverbSettings s;
    s.size = read ("rvbSize");
    s.damping = read ("rvbDamp");
    s.width = read ("rvbWidth");
    s.preDelayMs = read ("rvbPreDelay");
    s.lowCutHz = read ("rvbLowCut");
    s.returnGain = read ("rvbReturn");
    return s;
}

DelaySettings makeDelaySettings (const ParameterReader& read)
{
    DelaySettings s;
    const int index = std::clamp (roundIndex (read ("dlyTime")), 0, 8);
    s.timeBeats = delayTimeBeats[index];
    s.feedback = read ("dlyFeedback");
    s.tone = read ("dlyTone");
    s.pingPong = isOn (read ("dlyPingPong"));
    s.returnGain = read ("dlyReturn");
    return s;
}
} // namespace bv::dsp
