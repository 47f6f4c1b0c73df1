// Making and freeing the processor: deck A with deck B, the Live mixer, MIDI
// learn and (in the standalone app) the network sync; deck B on its own.

#include "processor/PluginProcessor.h"

#include "netsync/NetworkSync.h"
#include "processor/Presets.h"
#include "processor/Settings.h"

namespace ids = bv::params::ids;

//==============================================================================
BrumvelAudioProcessor::BusesProperties BrumvelAudioProcessor::makeBuses()
{
    // The client kind is recorded by the wrapper before the processor is made.
    const bool standalone = juce::PluginHostType::getPluginLoadedAs() == wrapperType_Standalone;
    return BusesProperties()
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Cue", juce::AudioChannelSet::stereo(), standalone);
}

BrumvelAudioProcessor::BrumvelAudioProcessor (DeckOnly)
    : juce::AudioProcessor (makeBuses()),
      parameters (*this, nullptr, "BrumvelState", bv::params::createParameterLayout()), params (*this),
      presetDeck (makePresetDeckFor (*this))
{
    formatManager.registerBasicFormats();

    for (int slot = 0; slot < bv::numSampleSlots; ++slot)
        samples.resetSampleSlot (slot);

    // Every per-block settings builder reads once through the checking reader: an
    // id the layout does not have throws here, before any block is rendered.
    const auto checked = [this] (const char* id) { return params.checked (id); };
    engine.updateVoiceSettings (checked);
    juce::ignoreUnused (bv::dsp::makeDeckStripSettings (checked, 0), bv::dsp::makeDeckStripSettings (checked, 1),
                        bv::dsp::makeXYPadSettings (checked, 120.0));
}

BrumvelAudioProcessor::BrumvelAudioProcessor() : BrumvelAudioProcessor (DeckOnly {})
{
    deckB = std::make_unique<BrumvelAudioProcessor> (DeckOnly {});

    if (const auto tree = bv::presets::loadFactoryPresetAt (1); tree.isValid())
        deckB->loadPreset (tree, false);
    deckB->clearUndo();

    // The MIDI-learn lookup starts empty but must know deck B for "B:" targets.
    rebuildMidiLookup();

    if (isStandalone())
    {
        networkSync = std::make_unique<bv::NetworkSync>();
        networkSync->offsetMs.store (bv::settings::readKovOffsetMs());
        cueBeforeMain.store (bv::settings::getBool ("cueBeforeMain", false));
        if (bv::settings::getBool ("kovEnabled", false) && ! networkSync->enabled.load())
            networkSync->setEnabled (true, (double) paramValue (ids::bpm));
    }

    startTimer (33);
}

BrumvelAudioProcessor::~BrumvelAudioProcessor()
{
    stopTimer();
    recorder.stopRecording();
    networkSync.reset();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrumvelAudioProcessor();
}
