#include "source/system/FrameFigures.h"

#include <gtest/gtest.h>

namespace {

class FrameFiguresTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFrameFigures(); }
    void TearDown() override { ResetFrameFigures(); }
};

// Buckets are 20 us wide up to 100 ms and 1 ms wide beyond, and a percentile answers
// its bucket's top, never above the longest sample: 1000 us lies in [1000, 1020),
// 350,500 us in [350,000, 351,000).
TEST_F(FrameFiguresTest, PercentilesAreTheBucketsHoldingTheirRankedSamples) {
    struct Case {
        int shortOnes, longOnes;
        std::uint32_t longAt, p50, p99, max;
    } cases[] = {
        // The 99th of 100 samples is still a short one.
        {99, 1, 50000, 1020, 1020, 50000},
        // Two long ones of 100: the 99th is long, its bucket's top capped at the longest.
        {98, 2, 50000, 1020, 50000, 50000},
        // Half long: the 50th is the last short one (ranks round up).
        {50, 50, 50000, 1020, 50000, 50000},
        // Past 100 ms a frame still reads its own length, not the histogram's end.
        {98, 2, 350500, 1020, 350500, 350500},
        {0, 4, 1500000, 1500000, 1500000, 1500000},
    };
    for (const Case& c : cases) {
        ResetFrameFigures();
        for (int i = 0; i < c.shortOnes; ++i) AddFrameFigureSample(FrameFigure::Total, 1000);
        for (int i = 0; i < c.longOnes; ++i) AddFrameFigureSample(FrameFigure::Total, c.longAt);
        const FrameFigurePercentiles f = GetFrameFigure(FrameFigure::Total);
        EXPECT_EQ(f.count, static_cast<std::uint64_t>(c.shortOnes + c.longOnes));
        EXPECT_EQ(f.p50, c.p50) << c.longAt;
        EXPECT_EQ(f.p99, c.p99) << c.longAt;
        EXPECT_EQ(f.max, c.max) << c.longAt;
    }
    // A coarse bucket answers its own top when a longer frame caps nothing.
    ResetFrameFigures();
    for (int i = 0; i < 97; ++i) AddFrameFigureSample(FrameFigure::Total, 1000);
    AddFrameFigureSample(FrameFigure::Total, 350500);
    AddFrameFigureSample(FrameFigure::Total, 350500);
    AddFrameFigureSample(FrameFigure::Total, 900000);
    EXPECT_EQ(GetFrameFigure(FrameFigure::Total).p99, 351000u);
    EXPECT_EQ(GetFrameFigure(FrameFigure::Build).count, 0u) << "each figure keeps its own samples";
}

TEST_F(FrameFiguresTest, OnlyUpdatesThatSteppedTheBattleAndTheFramesAfterThemCount) {
    BeginFrameFigureUpdate();
    EndFrameFigureUpdate();
    EXPECT_FALSE(IsFrameFigureBattle());
    AddFrameFigureBuild(500);
    NoteFrameFigurePresent();
    EXPECT_EQ(GetFrameFigure(FrameFigure::Update).count, 0u) << "a menu's update is not the battle's";
    EXPECT_EQ(GetFrameFigure(FrameFigure::Build).count, 0u);

    for (int i = 0; i < 3; ++i) {
        BeginFrameFigureUpdate();
        MarkFrameFigureBattleStep(10 + i, 2000, 300 + 100 * i);
        EndFrameFigureUpdate();
        AddFrameFigureBuild(500);
        NoteFrameFigurePresent();
    }
    EXPECT_TRUE(IsFrameFigureBattle());
    EXPECT_EQ(GetFrameFigure(FrameFigure::Update).count, 3u);
    EXPECT_EQ(GetFrameFigure(FrameFigure::Build).count, 3u);
    EXPECT_EQ(GetFrameFigure(FrameFigure::Build).p50, 500u);
    EXPECT_EQ(GetFrameFigure(FrameFigure::Update).p50, 2000u);
    // The stage's part of each update is a figure of its own: 300, 400 and 500 us.
    EXPECT_EQ(GetFrameFigure(FrameFigure::Stage).count, 3u);
    EXPECT_EQ(GetFrameFigure(FrameFigure::Stage).p50, 420u);
    EXPECT_EQ(GetFrameFigure(FrameFigure::Stage).max, 500u);
    // The first battle present has no battle frame before it.
    EXPECT_EQ(GetFrameFigure(FrameFigure::Total).count, 2u);

    // The battle's end: the loading that follows is not counted.
    BeginFrameFigureUpdate();
    EndFrameFigureUpdate();
    AddFrameFigureBuild(900);
    NoteFrameFigurePresent();
    EXPECT_EQ(GetFrameFigure(FrameFigure::Build).count, 3u);
    EXPECT_EQ(GetFrameFigure(FrameFigure::Total).count, 2u);
}

TEST_F(FrameFiguresTest, StartUpTimeCountsFromTheProcessStart) {
    // The test program has run its set-up already; a figure from the library's own
    // load would be about the same, one from the epoch or boot far larger.
    const std::uint64_t ms = MillisecondsSinceProcessStart();
    EXPECT_LT(ms, 10u * 60u * 1000u);
    EXPECT_GE(MillisecondsSinceProcessStart(), ms);
}

} // namespace
