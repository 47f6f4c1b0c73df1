/*
 * Drives the build-up and auto mix controls directly, one block at a time, with the transport
 * state, beat position and tempo passed in by hand. A toggle is a request that the following
 * update acts on, so the tests toggle first, then update, then read the state and results. No
 * audio is rendered, and the beat may jump between updates to reach the interesting points
 * quickly.
 */
#include "engine/live/LiveControl.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 48000.0;
constexpr double bpm = 120.0; // 0.5 s a beat: 24000 samples
constexpr int n = 512;
// 512 * 120 / 60 / 48000 is about 0.0213 beats, so a bar of four beats is 187.5 blocks and a bar
// line can fall inside a block.
constexpr double blockBeats = n * bpm / 60.0 / fs;
} // namespace

TEST (LiveControl, NextBarLine)
{
    EXPECT_DOUBLE_EQ (bv::nextBarLine (0.0), 0.0);
    EXPECT_DOUBLE_EQ (bv::nextBarLine (4.0), 4.0);
    // A position a rounding error past the line still counts as on it; otherwise a start would
    // slip a whole bar to 8.
    EXPECT_DOUBLE_EQ (bv::nextBarLine (4.0000000001), 4.0);
    EXPECT_DOUBLE_EQ (bv::nextBarLine (4.1), 8.0);
    EXPECT_DOUBLE_EQ (bv::nextBarLine (-1.0), 0.0);
}

TEST (LiveControl, BuildUpWaitsForTheBarLineAndRollsFaster)
{
    bv::BuildUpControl b;
    b.toggle();
    // Stopped: stays armed.
    b.update (n, fs, false, 0.0, bpm, 0);
    EXPECT_EQ (b.state.load(), bv::buildUpArmed);

    // Playing mid-bar: still armed until the block reaches the bar line.
    b.update (n, fs, true, 1.0, bpm, 0);
    EXPECT_EQ (b.state.load(), bv::buildUpArmed);
    EXPECT_FALSE (b.roll.active);

    // The block spans the bar line, half before and half after. The start is the line itself, not
    // the block's first sample, and the velocity stays at its floor of 0.45 although the block
    // begins slightly early.
    b.update (n, fs, true, 4.0 - blockBeats / 2, bpm, 0);
    ASSERT_EQ (b.state.load(), bv::buildUpRunning);
    EXPECT_DOUBLE_EQ (b.startBeat, 4.0);
    EXPECT_DOUBLE_EQ (b.lengthBeats, 8.0); // two bars
    EXPECT_TRUE (b.roll.active);
    EXPECT_DOUBLE_EQ (b.roll.stepBeats, 1.0);
    EXPECT_FLOAT_EQ (b.roll.velocity, 0.45f);

    struct Case
    {
        double beat;
        double step;
    };
    // The run from beat 4 to 12 has four quarters of two beats, so the step halves at 6, 8 and 10.
    // The beats lie just beside those edges. At 10.1 the progress is 6.1 / 8 = 0.7625 and the
    // velocity 0.45 + 0.5 * 0.7625 = 0.83125.
    for (auto c : { Case { 5.9, 1.0 }, Case { 6.1, 0.5 }, Case { 8.1, 0.25 }, Case { 10.1, 0.125 } })
    {
        b.update (n, fs, true, c.beat, bpm, 0);
        EXPECT_DOUBLE_EQ (b.roll.stepBeats, c.step) << c.beat;
        EXPECT_NEAR (b.roll.velocity, 0.45 + 0.5 * (c.beat - 4.0) / 8.0, 1e-6);
        EXPECT_NEAR (b.blockProgress[0], (c.beat - 4.0) / 8.0, 1e-6);
        EXPECT_NEAR (b.blockProgress[1], (c.beat + blockBeats - 4.0) / 8.0, 1e-6);
    }

    // Beat 12 is 4 + 8, and the end is exclusive: a block starting exactly there is already idle.
    b.update (n, fs, true, 12.0, bpm, 0);
    EXPECT_EQ (b.state.load(), bv::buildUpIdle);
    EXPECT_FALSE (b.roll.active);
    EXPECT_EQ (b.progress.load(), 0.0f);
}

TEST (LiveControl, BuildUpOnABarLineStartsAtOnceAndStopsWithTheTransport)
{
    bv::BuildUpControl b;
    b.toggle();
    b.update (n, fs, true, 8.0, bpm, 3);
    ASSERT_EQ (b.state.load(), bv::buildUpRunning);
    EXPECT_DOUBLE_EQ (b.startBeat, 8.0);
    // The last argument selects the length: 3 gives 64 beats, where 0 gave 8 above.
    EXPECT_DOUBLE_EQ (b.lengthBeats, 64.0);

    // A stopped transport ends a running build-up, whereas an armed one keeps waiting, as the next
    // update shows.
    b.update (n, fs, false, 9.0, bpm, 3);
    EXPECT_EQ (b.state.load(), bv::buildUpIdle);

    // A toggle while armed cancels.
    b.toggle();
    b.update (n, fs, false, 0.0, bpm, 3);
    EXPECT_EQ (b.state.load(), bv::buildUpArmed);
    b.toggle();
    b.update (n, fs, false, 0.0, bpm, 3);
    EXPECT_EQ (b.state.load(), bv::buildUpIdle);
}

TEST (LiveControl, AutoMixSweepsToTheOtherDeck)
{
    struct Case
    {
        float from;
        float target;
    };
    // The target is the end farther from the start value; the exact middle, 0.5, goes to 0, while
    // 0.49 goes to 1.
    for (auto c : { Case { 0.0f, 1.0f }, Case { 0.5f, 0.0f }, Case { 0.8f, 0.0f }, Case { 0.49f, 1.0f } })
    {
        bv::AutoMixControl a;
        a.toggle();
        // Mid-bar: stays armed at its start value.
        EXPECT_FLOAT_EQ (a.update (n, fs, true, 1.0, bpm, c.from, 0), c.from);
        EXPECT_EQ (a.state.load(), bv::autoMixArmed);
        EXPECT_FLOAT_EQ (a.target.load(), c.target);

        // The block that crosses beat 4 starts it with the part past the bar line.
        const float v = a.update (n, fs, true, 4.0 - blockBeats / 4, bpm, c.from, 0);
        EXPECT_EQ (a.state.load(), bv::autoMixRunning);
        // Three quarters of the block lie past the line, 0.016 beats, so a sweep from 0 to 1 has
        // moved by 0.016 / 16 = 0.001.
        EXPECT_NEAR (a.elapsedBeats, blockBeats * 0.75, 1e-9);
        EXPECT_NEAR (v, c.from + (c.target - c.from) * (float) (blockBeats * 0.75 / 16.0), 1e-6);

        float last = v;
        int blocks = 0;
        while (a.state.load() == bv::autoMixRunning && blocks < 10000)
        {
            // The beat stays at 5.0 on purpose: a running sweep advances by the beats it counts
            // per block, not by the position. The cap on blocks keeps a sweep that never finishes
            // from hanging the test.
            last = a.update (n, fs, true, 5.0, bpm, c.from, 0);
            ++blocks;
        }
        EXPECT_EQ (a.state.load(), bv::autoMixDone);
        EXPECT_FLOAT_EQ (last, c.target);
        // Four bars of 16 beats, 0.0213 beats a block.
        EXPECT_NEAR (blocks, (16.0 - blockBeats * 0.75) / blockBeats, 1.5);
        // Once done, the target is held even though the crossfader value passed in is still the
        // old one.
        EXPECT_FLOAT_EQ (a.update (n, fs, true, 6.0, bpm, c.from, 0), c.target);
    }
}

TEST (LiveControl, AutoMixWithTheTransportStoppedStartsAtOnce)
{
    bv::AutoMixControl a;
    a.toggle();
    // The starting update returns the start value itself; the next is one block further, 0.0213 /
    // 32, as argument 1 means 32 beats.
    EXPECT_FLOAT_EQ (a.update (n, fs, false, 0.0, bpm, 0.0f, 1), 0.0f);
    EXPECT_EQ (a.state.load(), bv::autoMixRunning);
    const float v = a.update (n, fs, false, 0.0, bpm, 0.0f, 1);
    EXPECT_NEAR (v, blockBeats / 32.0, 1e-6);

    a.toggle(); // cancel
    // After a cancel the crossfader value passed in comes straight back, not the point the sweep
    // had reached.
    EXPECT_FLOAT_EQ (a.update (n, fs, false, 0.0, bpm, 0.3f, 1), 0.3f);
    EXPECT_EQ (a.state.load(), bv::autoMixIdle);
}
