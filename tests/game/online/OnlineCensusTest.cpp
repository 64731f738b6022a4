/*
 * Steps the OnlineCensus runner and single census steps by hand and checks where the calls leave
 * them. The runner is static and shared by the tests: Initialize takes its buffer, Start readies
 * it, Step moves the current step on, and Release returns the buffer and stops it. The vote steps
 * are also built directly; they read their counts from the current census area and need a manager
 * to send.
 */
#include "game/main/SaveRequest.h"
#include "game/online/CensusArea.h"
#include "game/online/CensusSteps.h"
#include "game/online/OnlineCensus.h"
#include "tests/game/online/OnlineFixture.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

bool SaveJobBusy() { return true; }

class OnlineCensusTest : public OnlineTest {
protected:
    // The busy probe is removed before the polling loop, which could otherwise wait on a save that
    // SaveJobBusy reports as running forever. The census area is cleared because it may point at a
    // local of the test body, which has already ended.
    void TearDown() override {
        OnlineCensus::Release();
        CSaveRequest::SetJobBusyProbe(nullptr);
        while (CSaveRequest::Instance()->Poll()) {}
        SetCurrentCensusArea(nullptr);
        OnlineTest::TearDown();
    }
};

TEST_F(OnlineCensusTest, StepBeforeInitializeDoesNothing) {
    OnlineCensus::Start();
    OnlineCensus::Step();
    EXPECT_EQ(OnlineCensus::GetCurrentStep(), nullptr);
}

TEST_F(OnlineCensusTest, WithAManagerThePreparationFailsAndTheRunnerStops) {
    ASSERT_TRUE(CreateManager());
    ASSERT_TRUE(OnlineCensus::Initialize());
    EXPECT_EQ(OnlineCensus::GetState(), OnlineCensus::kStopped);
    OnlineCensus::Start();
    // The first Step puts CensusPrepare in place, the second ends with its failure and clears it,
    // and the third finds the runner stopped.
    OnlineCensus::Step();
    // The null check has to end the test here: typeid of a dereferenced null pointer throws.
    ASSERT_NE(OnlineCensus::GetCurrentStep(), nullptr);
    EXPECT_EQ(typeid(*OnlineCensus::GetCurrentStep()), typeid(CensusPrepare));
    EXPECT_EQ(OnlineCensus::GetState(), 1u);
    OnlineCensus::Step();
    EXPECT_EQ(OnlineCensus::GetCurrentStep(), nullptr);
    EXPECT_EQ(OnlineCensus::GetState(), OnlineCensus::kStopped);
    OnlineCensus::Step();
    EXPECT_EQ(OnlineCensus::GetCurrentStep(), nullptr);
}

TEST_F(OnlineCensusTest, WithoutAManagerThePreparationWaits) {
    ASSERT_TRUE(OnlineCensus::Initialize());
    OnlineCensus::Start();
    for (int i = 0; i < 10; ++i) OnlineCensus::Step();
    ASSERT_NE(OnlineCensus::GetCurrentStep(), nullptr);
    EXPECT_EQ(typeid(*OnlineCensus::GetCurrentStep()), typeid(CensusPrepare));
    EXPECT_EQ(OnlineCensus::GetState(), 1u);
}

TEST_F(OnlineCensusTest, ARunningSaveStopsTheRunnerBeforeAnyStep) {
    ASSERT_TRUE(OnlineCensus::Initialize());
    CSaveRequest::SetJobBusyProbe(SaveJobBusy);
    CSaveRequest::Instance()->Begin();
    OnlineCensus::Start();
    OnlineCensus::Step();
    EXPECT_EQ(OnlineCensus::GetCurrentStep(), nullptr);
    EXPECT_EQ(OnlineCensus::GetState(), OnlineCensus::kStopped);
}

TEST_F(OnlineCensusTest, ReleaseReturnsTheBufferAndASecondInitializeKeepsIt) {
    const std::uint64_t before = SystemHeap::Instance().GetFreeBytes();
    ASSERT_TRUE(OnlineCensus::Initialize());
    const std::uint64_t afterFirst = SystemHeap::Instance().GetFreeBytes();
    ASSERT_TRUE(OnlineCensus::Initialize());
    EXPECT_EQ(SystemHeap::Instance().GetFreeBytes(), afterFirst);
    // A step is in place when Release is called, so the free bytes compared below would also show
    // a step left on the system heap.
    OnlineCensus::Start();
    OnlineCensus::Step();
    OnlineCensus::Release();
    EXPECT_EQ(OnlineCensus::GetCurrentStep(), nullptr);
    EXPECT_EQ(OnlineCensus::GetState(), OnlineCensus::kStopped);
    EXPECT_EQ(SystemHeap::Instance().GetFreeBytes(), before);
    OnlineCensus::Start();
    OnlineCensus::Step(); // no buffer: nothing
    EXPECT_EQ(OnlineCensus::GetCurrentStep(), nullptr);
}

// The vote steps over a filled census area (play never reaches them).
TEST_F(OnlineCensusTest, VotesReadTheCensusArea) {
    SCensusArea area = {};
    area.heroGenderVoted = 1;
    area.playTimeSeconds = 12 * 3600 + 59; // 12 h: range 2
    area.votedPlayTimeRanges = 1u << 2;
    area.battleCharaCount[2] = 5;
    area.battleCharaVoted[2] = 3;
    SetCurrentCensusArea(&area);

    EXPECT_EQ(CensusHeroGender().Step(), CensusBase::kFinished);
    EXPECT_EQ(CensusPlayTimeRange().Step(), CensusBase::kFinished);
    // Ranges are five hours wide: 12 / 5 gives 2, whose bit is already set, while 80 / 5 gives 16,
    // capped to 9, whose bit is clear, so a vote is due.
    area.playTimeSeconds = 80 * 3600; // 16 would be the range: capped at 9
    EXPECT_EQ(GameData::GetPlayTimeRange(&area), 9u);
    EXPECT_EQ(CensusPlayTimeRange().Step(), CensusBase::kContinue);
    area.heroGenderVoted = 2; // only bit 0 counts
    // Kept in a variable, since the second Step acts on the m_voteState the first one left.
    CensusHeroGender gender;
    EXPECT_EQ(gender.Step(), CensusBase::kContinue);
    EXPECT_EQ(gender.m_voteState, CensusVoteBase::kSend);
    // No manager: the send fails the census.
    EXPECT_EQ(gender.Step(), CensusBase::kFailed);

    CensusBattleChara chara;
    EXPECT_EQ(chara.Step(), CensusBase::kContinue); // item 0: nothing to vote
    EXPECT_EQ(chara.Step(), CensusBase::kContinue); // item 1
    EXPECT_EQ(chara.Step(), CensusBase::kContinue); // item 2: 2 to vote
    EXPECT_EQ(chara.m_item, 2u);
    // Five counted less three already voted leaves two.
    EXPECT_EQ(chara.m_countToVote, 2);
    EXPECT_EQ(chara.m_firstVote, 0);
    EXPECT_EQ(chara.m_voteState, CensusVoteBase::kSend);

    CensusChapterLost chapters; // nothing lost: thirteen items, then finished
    std::int32_t result = 0;
    int steps = 0;
    while ((result = chapters.Step()) == CensusBase::kContinue) ++steps;
    EXPECT_EQ(result, CensusBase::kFinished);
    // The thirteenth item answers kFinished, which ends the loop uncounted, so only twelve steps
    // are seen.
    EXPECT_EQ(steps, 12);

    EXPECT_EQ(GameData::GetBattleCharaCount(&area, 16), 0);
    EXPECT_EQ(GameData::GetChapterLostVoted(&area, 13), 0);
}

TEST_F(OnlineCensusTest, WithAManagerAVoteIsSentThenFinishesAsFailed) {
    ASSERT_TRUE(CreateManager());
    CensusHeroGender gender;
    EXPECT_EQ(gender.Step(), CensusBase::kContinue); // no area: not voted yet
    EXPECT_EQ(gender.Step(), CensusBase::kContinue);
    EXPECT_EQ(gender.m_voteState, CensusVoteBase::kFinish);
    EXPECT_EQ(gender.Step(), CensusBase::kFailed);
    CensusAllSlotValue all;
    EXPECT_EQ(all.Step(), CensusBase::kContinue);
    EXPECT_EQ(all.Step(), CensusBase::kFinished);
    // After finishing, the same object can be stepped again and answers as it did on its first
    // Step.
    EXPECT_EQ(all.Step(), CensusBase::kContinue);
}

} // namespace
