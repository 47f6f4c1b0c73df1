/*
 * Builds whole processors as plug-in or standalone and checks their starting state and the effects
 * that reach beyond one call: buses, deck B's preset, the stored sync offset and the lifetime of a
 * replaced sample. The settings tests go through the file on disk, which a standalone reads as it
 * starts, so a prepared file must be written before the processor is made.
 */
#include "support/RawAudio.h"
#include "support/TestHelpers.h"

#include "netsync/NetworkSync.h"
#include "processor/Presets.h"
#include "processor/Settings.h"

#include <gtest/gtest.h>

TEST (ProcessorSmoke, BusesFollowTheClientKind)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType client;
        bool cueEnabled;
    };
    for (auto c : { Case { juce::AudioProcessor::wrapperType_Standalone, true },
                    Case { juce::AudioProcessor::wrapperType_VST3, false } })
    {
        auto p = bvtest::makeProcessor (c.client);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName(), "Velmora");
        ASSERT_EQ (p->getBusCount (false), 2);
        EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
        EXPECT_TRUE (p->getBus (false, 0)->isEnabled());
        EXPECT_EQ (p->getBus (false, 1)->getName(), "Cue");
        EXPECT_EQ (p->getBus (false, 1)->isEnabled(), c.cueEnabled);
        EXPECT_EQ (p->getBusCount (true), 0);
        EXPECT_NE (p->getDeckB(), nullptr);
        // Deck B is itself a processor but has no deck B of its own, so the nesting ends after one
        // level.
        EXPECT_EQ (p->getDeckB()->getDeckB(), nullptr);
    }
}

TEST (ProcessorSmoke, DeckBStartsWithTheSecondFactoryPresetUnmodified)
{
    const auto factory = bv::presets::listFactoryPresets();
    ASSERT_GE (factory.size(), 2u);
    // A bare deck with the same preset loaded is the reference: equal preset text at the end shows
    // that deck B holds the preset's content and not just its name.
    BrumvelAudioProcessor loaded { BrumvelAudioProcessor::DeckOnly {} };
    loaded.loadPreset (bv::presets::loadListedPreset (factory[1]), false);

    auto p = bvtest::makePlugin();
    EXPECT_EQ (p->getDeckB()->getPresetName(), factory[1].name);
    EXPECT_FALSE (p->getDeckB()->isPresetModified());
    EXPECT_EQ (p->getDeckB()->getUndoDepth(), 0u);
    EXPECT_EQ (p->getDeckB()->createPresetText(), loaded.createPresetText());
}

TEST (ProcessorSmoke, UnreadableSyncOffsetInTheSettingsStartsAtZero)
{
    // A settings file that says "nan" must not leave the network clock without a
    // position: every beat computed with it would be not-a-number.
    for (const char* text : { "nan", "-nan", "NaN" })
    {
        const auto file = bv::settings::getFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                                           "<VALUE name=\"kovOffsetMs\" val=\""
                                           + juce::String (text)
                                           + "\"/>"
                                             "</PROPERTIES>"));
        auto p = bvtest::makeStandalone();
        ASSERT_NE (p->getNetworkSync(), nullptr);
        EXPECT_EQ (p->getNetworkSync()->offsetMs.load(), 0.0) << text;

        // NaN compares false with both limits, so a plain clamp to -100..100 would let it through;
        // the setter has to catch it separately.
        p->setKovOffsetMs (std::numeric_limits<double>::quiet_NaN());
        EXPECT_EQ (p->getNetworkSync()->offsetMs.load(), 0.0) << text;
    }
}

TEST (ProcessorSmoke, SyncOffsetIsClampedAndStoredByTheStandaloneOnly)
{
    // The plug-in goes first, while no settings file exists, so the check below can show that it
    // wrote none; the standalone creates the file afterwards.
    auto plugin = bvtest::makePlugin();
    plugin->setKovOffsetMs (12.5);
    EXPECT_FALSE (plugin->setKovEnabled (true));
    EXPECT_FALSE (bv::settings::getFile().exists()) << "the plug-in has no sync and stores nothing";

    auto p = bvtest::makeStandalone();
    const struct
    {
        double given, stored;
    } cases[] = { { 250.0, 100.0 }, { -300.0, -100.0 }, { 12.5, 12.5 } };
    for (auto c : cases)
    {
        p->setKovOffsetMs (c.given);
        EXPECT_EQ (p->getNetworkSync()->offsetMs.load(), c.stored) << c.given;
        // A fresh PropertiesFile reads from disk, so the clamped value must already be saved when
        // the setter returns.
        juce::PropertiesFile stored (bv::settings::getFile(), bvtest::juceSettingsOptions());
        EXPECT_EQ (stored.getDoubleValue ("kovOffsetMs"), c.stored) << c.given;
    }
}

TEST (ProcessorSmoke, ASampleALoadReplacedIsFreedSoonAfterTheAudioThreadLeftIt)
{
    auto p = bvtest::makeStandalone();
    p->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (p->getTotalNumOutputChannels(), 256);
    juce::MidiBuffer midi;
    const auto home = bvtest::testHome();
    const std::vector<float> values (4800, 0.5f);

    ASSERT_TRUE (p->loadSample (bv::sampleSlotSnare, bvtest::writeFloatWav (home.getChildFile ("first.wav"), values)));
    // Weak, so the test does not keep the sample alive itself and expired() tells when the last
    // owner let go.
    std::weak_ptr<const bv::dsp::SampleData> first = p->getSampleBank().getSample (bv::sampleSlotSnare);
    p->processBlock (buffer, midi);
    ASSERT_TRUE (p->loadSample (bv::sampleSlotSnare, bvtest::writeFloatWav (home.getChildFile ("second.wav"), values)));
    p->processBlock (buffer, midi);
    // Still owned after a block rendered since the second load: processBlock must not free it, as
    // a deallocation could stall the audio thread.
    EXPECT_FALSE (first.expired());

    // No further load: the processor's timer frees it.
    bvtest::pumpMessages (150);
    EXPECT_TRUE (first.expired());
    p->releaseResources();
}
