#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The application settings: one small XML properties file per user, shared by the
    standalone application and every plug-in instance. Every call reads the file afresh
    and keeps nothing between calls; message thread only. The file is read as outside
    text: one that is no regular file, too large, not strict UTF-8 or XML that JUCE's parser
    cannot take reads as absent (every key gives its default) and stays on disk as it is
    until the next write replaces it. */
namespace bv::settings
{
/** Offsets applied to the network timeline are limited to +-100 ms. */
constexpr double kovOffsetLimitMs = 100.0;

/** <user application data>/Tarvix/Velmora/settings.xml (whether it exists or not). Empty when the
        platform gives no application-data folder, so nothing is ever written to a made-up place. */
juce::File getFile();

/** The stored text's integer value is not 0; valueIfAbsent when the key (or the file) is missing. */
bool getBool (const juce::String& key, bool valueIfAbsent);

/** Stores the value and writes the file at once, unless the key already holds that value. */
void setBool (const juce::String& key, bool value);
void setDouble (const juce::String& key, double value);

/** Limits an offset to -100..100 ms. */
double clampKovOffsetMs (double offsetMs);

/** The stored "kovOffsetMs" read as a double (0 when absent), clamped to -100..100. */
double readKovOffsetMs();
} // namespace bv::settings
