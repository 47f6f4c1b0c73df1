// Writes the ten factory presets into the resources folder (or the folder given
// as the first argument) with the program's own preset writer, from the design
// values in FactoryPresetDesign.h and the patterns in FactoryPatterns.h.

#include "tools/BareDeck.h"
#include "tools/FactoryPatterns.h"
#include "tools/FactoryPresetDesign.h"

#include <iostream>

namespace
{
/** A deck with no samples. */
struct GeneratorDeck : bv::tools::BareDeck
{
    // The arguments named here are members of the base class, which is constructed first, so they
    // exist by the time this initialiser runs.
    bv::presets::PresetDeck deck { parameters, patterns, {}, {}, {}, presetName, savedPresetText };
};

bool fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return false;
}

void writeDrumTrack (bv::PatternStore& store, int pattern, int track, const char* text)
{
    // Reads sixteen characters, so text must be at least that long. A dot writes a default step. X
    // is accented at velocity 120, o plays at 64, a digit such as 3 gives three repeats at 90, and
    // other characters play at 100.
    for (int step = 0; step < 16; ++step)
    {
        const char c = text[step];
        bv::Step s;

        if (c != '.')
        {
            s.on = true;
            s.accent = c == 'X';
            s.velocity = c == 'X' ? 120 : (c == 'o' ? 64 : (c >= '2' && c <= '4' ? 90 : 100));
            s.repeats = (c >= '2' && c <= '4') ? c - '0' : 1;
        }

        store.setStep (pattern, track, step, s);
    }
}

void writeMelodicTrack (bv::PatternStore& store, int pattern, int track, const char* text)
{
    // One token per step, sixteen in all: a dot is a rest, a dash holds the note before it, and a
    // note number may carry ! for accent and ~ for slide. "36! - - ." is note 36 at velocity 120
    // with length 3.
    const auto tokens = juce::StringArray::fromTokens (text, " ", "");

    for (int step = 0; step < 16; ++step)
        store.setStep (pattern, track, step, {});

    for (int step = 0; step < 16; ++step)
    {
        auto token = tokens[step];

        if (token == "." || token == "-")
            continue;

        bv::Step s;
        s.on = true;
        s.accent = token.containsChar ('!');
        s.slide = token.containsChar ('~');
        s.velocity = s.accent ? 120 : 100;
        s.note = token.removeCharacters ("!~").getIntValue();
        s.length = 1;

        // The bound keeps a held note inside the pattern: from step 14 the length can reach 2 at
        // most.
        while (step + s.length < 16 && tokens[step + s.length] == "-")
            ++s.length;

        store.setStep (pattern, track, step, s);
    }
}

void writePatterns (bv::PatternStore& store, const bv::factory::PresetPatterns& patterns)
{
    for (int p = 0; p < 8; ++p)
    {
        store.clearTrack (p, -1);
        const auto& text = patterns[(size_t) p];
        writeDrumTrack (store, p, bv::kick, text.kick);
        writeMelodicTrack (store, p, bv::bass, text.bass);
        writeDrumTrack (store, p, bv::snare, text.snare);
        writeDrumTrack (store, p, bv::closedHat, text.closedHat);
        writeDrumTrack (store, p, bv::openHat, text.openHat);
        writeMelodicTrack (store, p, bv::fm, text.fm);
    }
}

bool writePreset (int preset, const juce::File& folder)
{
    // A new deck for each preset, so no value or pattern carries over from the one before.
    GeneratorDeck host;
    int stored = 0;

    for (auto* p : host.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || bv::presets::getPresetScope (ranged->getParameterID()) == 0)
            continue;

        float value = 0.0f;
        if (! bv::factory::designValue (preset, ranged->getParameterID().toRawUTF8(), value))
            return fail ("no design value for " + ranged->getParameterID());

        // The tables hold plain values, but the setter expects the normalised 0..1 range.
        ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
        ++stored;
    }

    // 172 is the 67 varying plus the 105 common rows. The count catches a row that no stored
    // parameter uses, which the lookup above cannot notice.
    if (stored != 172)
        return fail ("expected 172 stored parameters, the layout has " + juce::String (stored));

    writePatterns (host.patterns, *bv::factory::presetPatterns[(size_t) preset]);

    auto tree = bv::presets::createPresetTree (host.deck, bv::factory::presetNames[(size_t) preset]);
    // Taken out before saving, so the files do not carry the program version.
    tree.removeProperty ("appVersion", nullptr);

    const auto file = folder.getChildFile (bv::factory::presetFileNames[(size_t) preset]);
    if (! bv::presets::saveTreeToFile (tree, file))
        return fail ("could not write " + file.getFullPathName());

    std::cout << file.getFullPathName() << " (" << file.getSize() << " bytes)" << std::endl;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File (VELMORA_RESOURCES_DIR));

    // Stops at the first failure; presets written before it stay on disk.
    for (int preset = 0; preset < bv::factory::numPresets; ++preset)
        if (! writePreset (preset, folder))
            return 1;

    return 0;
}
