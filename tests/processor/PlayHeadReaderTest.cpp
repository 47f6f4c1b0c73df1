/*
 * Feeds readPlayHead a null pointer, a play head without a position and a playing one, and checks
 * what it reports for each.
 */
#include "processor/PlayHeadReader.h"

#include <gtest/gtest.h>

namespace
{
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};
} // namespace

TEST (PlayHeadReader, ReadsAJucePlayHead)
{
    EXPECT_FALSE (bv::readPlayHead (nullptr).hasPlayHead);

    // info is still empty here, so getPosition returns no position although a play head exists.
    TestPlayHead head;
    auto empty = bv::readPlayHead (&head);
    EXPECT_TRUE (empty.hasPlayHead);
    EXPECT_FALSE (empty.isPlaying);
    EXPECT_FALSE (empty.bpm.has_value());

    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (128.0);
    info.setPpqPosition (12.5);
    head.info = info;
    const auto host = bv::readPlayHead (&head);
    EXPECT_TRUE (host.isPlaying);
    EXPECT_EQ (host.bpm, 128.0);
    EXPECT_EQ (host.ppqPosition, 12.5);
}
