/*
 * Builds plain settings records by reading one parameter after another through the given reader.
 * Values are copied as they come, except that switches become booleans and the delay time becomes
 * a length in beats. Nothing is kept between calls, so each record reflects the values at the time
 * of reading.
 */
#include "engine/effects/EffectSettings.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{

namespace
{
bool isOn (float v) noexcept
{
    // Exactly 0.5 counts as off.
    return v > 0.5f;
}
} // namespace

CompressorSettings makeCompressorSettings (ParamReader read)
{
    CompressorSettings s;
    s.on = isOn (read (params::ids::compOn));
    s.drive = read (params::ids::compDrive);
    s.threshold = read (params::ids::compThresh);
    s.ratio = read (params::ids::compRatio);
    s.attack = read (params::ids::compAttack);
    s.release = read (params::ids::compRelease);
    s.makeup = read (params::ids::compMakeup);
    s.tube = read (params::ids::compTube);
    s.mix = read (params::ids::compMix);
    return s;
}

LimiterSettings makeLimiterSettings (ParamReader read)
{
    LimiterSettings s;
    s.on = isOn (read (params::ids::limOn));
    s.inputDb = read (params::ids::limInput);
    s.ceilingDb = read (params::ids::limCeiling);
    s.releaseMs = read (params::ids::limRelease);
    return s;
}

ReverbSettings makeReverbSettings (ParamReader read)
{
    ReverbSettings s;
    s.size = read (params::ids::rvbSize);
    s.damping = read (params::ids::rvbDamp);
    s.width = read (params::ids::rvbWidth);
    s.preDelayMs = read (params::ids::rvbPreDelay);
    s.lowCutHz = read (params::ids::rvbLowCut);
    s.returnGain = read (params::ids::rvbReturn);
    return s;
}

DelaySettings makeDelaySettings (ParamReader read)
{
    DelaySettings s;
    // The clamp keeps the index inside the nine entries of delayTimeBeats: index 6 gives 0.75
    // beats, and anything above 8 gives the last entry, 1.5.
    const int index = std::clamp (roundIndex (read (params::ids::dlyTime)), 0, 8);
    s.timeBeats = delayTimeBeats[index];
    s.feedback = read (params::ids::dlyFeedback);
    s.tone = read (params::ids::dlyTone);
    s.pingPong = isOn (read (params::ids::dlyPingPong));
    s.returnGain = read (params::ids::dlyReturn);
    return s;
}
} // namespace bv::dsp
