/*
 * Runs JUCE's message loop for tests and reads HOME anew on each call.
 */
#include "support/TestHome.h"

namespace bvtest
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::File testHome()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
}
} // namespace bvtest
