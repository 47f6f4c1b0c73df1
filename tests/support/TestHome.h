#pragma once

// What every test program has, with or without the processor: the fresh HOME
// that TestMain.cpp gives each test, and the message loop.

#include <juce_events/juce_events.h>

namespace bvtest
{
/** Runs the message loop for roughly the given time, so timers and async calls fire. */
void pumpMessages (int milliseconds);

/** The HOME folder of the running test. */
juce::File testHome();
} // namespace bvtest
