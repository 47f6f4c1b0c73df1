#include "support/TestHelpers.h"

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
        EXPECT_NE (p->deckB, nullptr);
        EXPECT_EQ (p->deckB->deckB, nullptr);
    }
}
