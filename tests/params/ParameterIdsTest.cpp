// The one parameter vocabulary against the layout: every id a settings builder
// reads and every id table exists, and the audio-thread table finds values by id
// and refuses an unknown id when asked at construction time.
#include "engine/ParameterIds.h"
#include "engine/effects/EffectSettings.h"
#include "engine/live/DeckStrip.h"
#include "engine/live/XYEffectPad.h"
#include "engine/voices/DrumSettings.h"
#include "engine/voices/VoiceSettings.h"
#include "processor/ParamTable.h"
#include "params/LayoutHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

namespace
{
using bvtest::LayoutHost;

/** Every id any per-block settings builder reads. */
std::set<std::string> idsTheBuildersRead()
{
    std::set<std::string> asked;
    const auto record = [&] (const char* id) {
        asked.insert (id);
        return 0.0f;
    };
    using namespace bv::dsp;
    juce::ignoreUnused (makeKickSettings (record), makeBassSettings (record), makeFmSettings (record));
    DrumVoiceSettings drums;
    updateDrumVoiceSettings (drums, record);
    for (int track : { 2, 3, 4 })
        juce::ignoreUnused (trackUsesSample (record, track));
    juce::ignoreUnused (makeCompressorSettings (record), makeLimiterSettings (record), makeReverbSettings (record),
                        makeDelaySettings (record), makeDeckStripSettings (record, 0),
                        makeDeckStripSettings (record, 1), makeXYPadSettings (record, 120.0));
    return asked;
}
} // namespace

TEST (ParameterIds, EveryIdABuilderReadsIsInTheLayout)
{
    LayoutHost host;
    const auto asked = idsTheBuildersRead();
    EXPECT_GT (asked.size(), 100u); // the recorder saw the builders at work
    for (const auto& id : asked)
        EXPECT_NE (host.state.getParameter (id), nullptr) << id;
}

TEST (ParameterIds, EveryIdTableAndBuilderNamesALayoutParameter)
{
    namespace bp = bv::params;
    LayoutHost host;
    std::vector<juce::String> ids;
    for (int t = 0; t < bv::numTracks; ++t)
    {
        ids.insert (ids.end(), { bp::muteIds[t], bp::soloIds[t], bp::muteId (t), bp::soloId (t) });
        for (int k = 0; k < 5; ++k)
        {
            ids.push_back (bp::trackParamIds[k][t]);
            EXPECT_EQ (juce::String (bp::trackParamIds[k][t]), bp::trackParamId (bp::trackParamKeys[k], t));
        }
    }
    for (int deck = 0; deck < 2; ++deck)
    {
        ids.push_back (bp::deckCueIds[deck]);
        EXPECT_EQ (juce::String (bp::deckCueIds[deck]), bp::deckParamId (deck, bp::deckCueKey));
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (juce::String (bp::deckStripIds[deck][k]), bp::deckParamId (deck, bp::deckStripKeys[k]));
    }
    for (int layer = 0; layer < 2; ++layer)
        for (int k = 0; k < 14; ++k)
            EXPECT_EQ (juce::String (bp::kickLayerIds[layer][k]), bp::kickLayerId (layer, bp::kickLayerKeys[k]));
    for (const auto& id : ids)
        EXPECT_NE (host.state.getParameter (id), nullptr) << id;
}

TEST (ParameterIds, TheVocabularyNamesEveryLayoutParameterOnce)
{
    // The table finds the vocabulary's ids by address, so an id missing from it would
    // still be read, only by its text; one named twice would be two addresses.
    LayoutHost host;
    std::set<std::string> named;
    bv::params::forEachId ([&] (const char* id) { EXPECT_TRUE (named.insert (id).second) << id << " named twice"; });
    for (auto* p : host.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->paramID.toStdString();
        EXPECT_EQ (named.count (id), 1u) << id << " is not in the vocabulary";
        named.erase (id);
    }
    EXPECT_TRUE (named.empty()) << *named.begin() << " is not in the layout";
}

TEST (ParameterIds, TheTableReadsLiveValuesAndRefusesUnknownIds)
{
    LayoutHost host;
    const bv::ParamTable table (host);
    for (auto* p : host.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->paramID;
        const float expected = ranged->convertFrom0to1 (ranged->getValue());
        EXPECT_NEAR (table (id.toRawUTF8()), expected, 1.0e-4f * std::max (1.0f, std::abs (expected))) << id;
    }

    // A value set on the parameter is seen at once, whatever its kind.
    host.state.getParameter ("cutoff")->setValueNotifyingHost (
        host.state.getParameter ("cutoff")->convertTo0to1 (321.0f));
    host.state.getParameter ("fmRatio")->setValueNotifyingHost (
        host.state.getParameter ("fmRatio")->convertTo0to1 (7.0f));
    host.state.getParameter ("limOn")->setValueNotifyingHost (0.0f);
    EXPECT_NEAR (table (bv::params::ids::cutoff), 321.0f, 0.01f);
    EXPECT_FLOAT_EQ (table ("fmRatio"), 7.0f);
    EXPECT_FLOAT_EQ (table ("limOn"), 0.0f);
    const std::string copied = "cutoff"; // found by its text, not by where the text lives
    EXPECT_NEAR (table (copied.c_str()), 321.0f, 0.01f);
    EXPECT_NEAR (table (bv::params::trackParamIds[bv::params::rvbSend][2]),
                 table (std::string ("rvbSend_snare").c_str()), 1.0e-6f);

    EXPECT_THROW (table.ref ("noSuchId"), std::invalid_argument);
    EXPECT_THROW (table.checked ("cutof"), std::invalid_argument);
    EXPECT_THROW (table.ref (nullptr), std::invalid_argument);
    EXPECT_NO_THROW (table.ref ("liveB_killHigh"));
}
