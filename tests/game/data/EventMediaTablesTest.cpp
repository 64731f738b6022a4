// Map and town events, music, movie captions, help pages and voices.
#include "game/data/EventFixData.h"
#include "game/data/MusicFixData.h"
#include "game/data/VoiceFixData.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tabletest;

// The window is half-open: progress must be at least lowestValue and below endValue. With progress
// 3, the window 3 to 3 is empty and 3 to 4 contains it; progress 4 is already outside.
TEST(EventWindow, ProgressMustLieInTheWindowOfAValidSlot) {
    std::uint16_t progress[256] = {};
    progress[4] = 3;
    CMapEventData e;
    e.Reset();
    e.progressSlot = 4;
    e.lowestValue = 3;
    e.endValue = 3;
    EXPECT_FALSE(e.IsInWindow(progress));
    e.endValue = 4;
    EXPECT_TRUE(e.IsInWindow(progress));
    progress[4] = 4;
    EXPECT_FALSE(e.IsInWindow(progress));
    // 256 is one past the last slot and -1 is below the first. Both must answer false without
    // indexing the progress array.
    for (std::int16_t slot : {256, -1}) {
        e.progressSlot = slot;
        EXPECT_FALSE(e.IsInWindow(progress)) << slot;
    }
}

struct Calls {
    std::vector<std::int32_t> kinds;
    // No record in the test uses kind -100, so by default every predicate call succeeds.
    std::int32_t failing = -100;
};

bool Predicate(void* context, std::int32_t kind, std::int32_t, std::int32_t) {
    auto* calls = static_cast<Calls*>(context);
    // Logged before answering, so the list also shows the call that failed.
    calls->kinds.push_back(kind);
    return kind != calls->failing;
}

TEST(EventConditions, GroupsHoldUntilTheFirstFalsePredicate) {
    EnsureSystemHeap();
    CAllTownConditionData::Create();
    fixtures::ByteWriter w;
    // The second word is the group and the third the predicate kind. Group 7 owns the first, third
    // and fourth records, and the third has no predicate.
    w.I16(0).I16(7).I16(2).I16(0).I16(0);
    w.I16(1).I16(8).I16(9).I16(0).I16(0);
    w.I16(2).I16(7).I16(-1).I16(0).I16(0); // no predicate: skipped
    w.I16(3).I16(7).I16(5).I16(0).I16(0);
    ASSERT_TRUE(ReadInto(*CAllTownConditionData::GetInstance(), w.Take()));
    const auto& t = *CAllTownConditionData::GetInstance();

    Calls all;
    EXPECT_TRUE(ConditionGroupHolds(t, 7, Predicate, &all));
    // The kinds arrive in file order, without the 9 of group 8.
    EXPECT_EQ(all.kinds, (std::vector<std::int32_t>{2, 5}));
    Calls firstFails{{}, 2};
    EXPECT_FALSE(ConditionGroupHolds(t, 7, Predicate, &firstFails));
    // The failure of kind 2 ends the evaluation, so kind 5 is not asked.
    EXPECT_EQ(firstFails.kinds, (std::vector<std::int32_t>{2}));
    Calls none;
    EXPECT_TRUE(ConditionGroupHolds(t, 3, Predicate, &none)); // a group nobody names
    // A negative group fails outright, unlike an unused group, which holds because nothing
    // contradicts it. Neither calls the predicate, as the empty log confirms.
    EXPECT_FALSE(ConditionGroupHolds(t, -1, Predicate, &none));
    EXPECT_TRUE(none.kinds.empty());
    CAllTownConditionData::Destroy();
}

class Media : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllBgmFixData::Create();
        CAllCutInHelpFixData::Create();
        CAllMovieFixData::Create();
    }
    void TearDown() override {
        CAllBgmFixData::Destroy();
        CAllCutInHelpFixData::Destroy();
        CAllMovieFixData::Destroy();
    }
};

TEST_F(Media, RandomMusicComesOnlyFromFlaggedPieces) {
    auto& bgm = *CAllBgmFixData::GetInstance();
    fixtures::ByteWriter none;
    // Three records of four bytes, where the last byte is the flag that admits a piece to the
    // random choice. Id 3 has only its third byte set, and the flagged id 100 is refused, so
    // nothing is left to pick.
    none.I8(3).U8(0).U8(1).U8(0).I8(99).U8(0).U8(0).U8(0).I8(100).U8(0).U8(0).U8(1);
    ASSERT_TRUE(ReadInto(bgm, none.Take()));
    EXPECT_EQ(bgm.GetCount(), 2); // 100 refused
    EXPECT_EQ(bgm.PickRandomBgm(), -1);
    fixtures::ByteWriter one;
    one.I8(3).U8(0).U8(1).U8(0).I8(12).U8(0).U8(0).U8(1);
    ASSERT_TRUE(ReadInto(bgm, one.Take()));
    // Only 12 carries the flag, so repeated draws must agree whatever the random numbers are.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bgm.PickRandomBgm(), 12);
}

TEST_F(Media, HelpPagesOfATopic) {
    fixtures::ByteWriter w;
    // Once 50 is refused, the stored topics are 0, 1, 1, 2, 3, 3, 4. Topic 3 therefore starts at
    // index 4 and has two pages.
    for (std::int8_t topic : {0, 1, 50, 1, 2, 3, 3, 4}) w.I8(topic).U8(1).I8(-1);
    ASSERT_TRUE(ReadInto(*CAllCutInHelpFixData::GetInstance(), w.Take()));
    const auto& help = *CAllCutInHelpFixData::GetInstance();
    EXPECT_EQ(help.GetCount(), 7); // topic 50 refused
    std::int32_t first = 0, count = 0;
    EXPECT_TRUE(help.FindTopicPages(3, &first, &count));
    EXPECT_EQ(first, 4);
    EXPECT_EQ(count, 2);
    // A valid topic without pages still succeeds and reports -1 and 0; a topic out of range makes
    // the call itself fail.
    EXPECT_TRUE(help.FindTopicPages(9, &first, &count));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(help.FindTopicPages(50, &first, &count));
}

TEST_F(Media, CuesOfOneMovieShareItsIdAndCaptionsNeedAMovieBelow70) {
    fixtures::ByteWriter w;
    for (std::int16_t order : {1, 2}) w.I32(0).I16(10).I16(order).I16(-1).I16(5).I16(30).I8(0).U8(100);
    ASSERT_TRUE(ReadInto(*CAllMovieFixData::GetInstance(), w.Take()));
    const auto& movies = *CAllMovieFixData::GetInstance();
    EXPECT_EQ(movies.GetCount(), 2);
    // Both cues carry id 10, and the lookup by id yields the later one.
    EXPECT_EQ(movies.GetById(10), movies.GetByIndex(1));

    fixtures::ByteWriter caps;
    caps.U32(0).U32(5).I16(70).I16(0);
    EXPECT_FALSE(ReadRecord<CMoviecapFixData>(caps.Take()).IsAccepted());
}

class Voices : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllSituationVoiceFixData::Create();
        ASSERT_NE(CAllSituationVoiceFixData::GetInstance(), nullptr);
    }
    void TearDown() override { CAllSituationVoiceFixData::Destroy(); }
    static CAllSituationVoiceFixData& v() { return *CAllSituationVoiceFixData::GetInstance(); }

    // A situation record: words in talker order, then the id byte.
    static Bytes Situation(std::uint8_t id, std::initializer_list<std::int16_t> words) {
        fixtures::ByteWriter w;
        std::uint32_t n = 0;
        for (std::int16_t word : words) {
            w.I16(word);
            ++n;
        }
        // Unused words become -1 up to the thirteen a record holds, which with the two closing
        // bytes makes 28 bytes.
        for (; n < 13; ++n) w.I16(-1);
        w.U8(id).U8(0);
        return w.Take();
    }
};

TEST_F(Voices, TalkerIndexMapsCodesToTheirLastPosition) {
    EXPECT_FALSE(v().BuildTalkerIndex()); // no talker list
    EXPECT_FALSE(v().HasTalker(5));
    // Situation 0 serves as the talker list, and a code's place in it selects the word in every
    // other situation. Code 5 stands at 2 and 9, and the later place wins, so situation 3 answers
    // 109. Code 120 is not accepted as a talker.
    Bytes all = Situation(0, {40, -1, 5, 120, -1, -1, -1, -1, -1, 5});
    Append(all, Situation(3, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
    ASSERT_TRUE(ReadInto(v(), all));
    ASSERT_TRUE(v().BuildTalkerIndex());
    EXPECT_EQ(v().GetTalkerPosition(5), 9);
    EXPECT_EQ(v().GetTalkerPosition(40), 0);
    EXPECT_EQ(v().GetTalkerPosition(100), -1);
    EXPECT_FALSE(v().HasTalker(120));
    EXPECT_EQ(v().GetSituationVoice(3, 5), 109);
    EXPECT_EQ(v().GetSituationVoice(3, 40), 100);
    // Code 100 is not in the list, 26 and 4 are situations without a record; each of these answers
    // -1.
    EXPECT_EQ(v().GetSituationVoice(3, 100), -1);
    EXPECT_EQ(v().GetSituationVoice(26, 5), -1);
    EXPECT_EQ(v().GetSituationVoice(4, 5), -1);
}

TEST_F(Voices, DuetTablesNumberTheirRecordsInFileOrder) {
    // Duet lookups need the talker positions, so the list is loaded and indexed first: 40 gets
    // position 0 and 41 position 1.
    ASSERT_TRUE(ReadInto(v(), Situation(0, {40, 41})));
    ASSERT_TRUE(v().BuildTalkerIndex());
    fixtures::ByteWriter w;
    // Fifteen records are offered but thirteen are kept. Each word is record * 100 + position, so
    // a value tells where it came from.
    for (std::int16_t r = 0; r < 15; ++r)
        for (std::int16_t q = 0; q < 13; ++q) w.I16(q == 1 && r == 0 ? -1 : static_cast<std::int16_t>(r * 100 + q));
    CAllDuetVoiceFixData* duet = v().GetDuetVoiceTable(1);
    ASSERT_NE(duet, nullptr);
    ASSERT_TRUE(ReadInto(*duet, w.Take()));
    EXPECT_EQ(duet->GetCount(), 13);
    EXPECT_EQ(duet->GetById(12)->voices[0], 1200);
    // The first talker's position picks the record and the second's the word: 41 then 40 is record
    // 1, word 0, hence 100. The reverse order is record 0, word 1, where -1 was stored.
    EXPECT_EQ(v().GetDuetVoice(1, 41, 40), 100);
    EXPECT_EQ(v().GetDuetVoice(1, 40, 41), -1); // a stored 0xFFFF
    EXPECT_EQ(v().GetDuetVoice(0, 41, 40), -1); // empty table
    EXPECT_EQ(v().GetDuetVoice(2, 41, 40), -1);
    EXPECT_EQ(v().GetDuetVoiceTable(2), nullptr);
    // Code 7 has no talker position, so there is no word to look up.
    EXPECT_EQ(v().GetDuetVoice(1, 41, 7), -1);
}

} // namespace
