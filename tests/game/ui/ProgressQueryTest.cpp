// World-map scenario lists and the quest board's new-quest test over fixture tables.
#include "game/ui/query/ProgressQueries.h"
#include "game/ui/query/WorldMapShow.h"
#include "tests/game/ui/QueryFixture.h"

#include <vector>

namespace querytest {

// The base fixture supplies the save block and cleans up the scenario table; this class adds
// cleanup for the world-map display and the quest table. The tests write progress straight into
// the block's bytes and bits and then ask the queries, so a state must be in place before the call
// that reads it.
class ProgressQueryTest : public QueryFixture {
protected:
    // The display pointer and the quest table are global and would carry over into the next test.
    // The base teardown destroys neither, so both go first, while the rest of the fixture still
    // stands.
    void TearDown() override {
        SetWorldMapShow(nullptr);
        CAllQuestFixData::Destroy();
        QueryFixture::TearDown();
    }
    // Checks the output contract on each call: n entries, then -1 up to the capacity of 8. The
    // longest list asked for through here has six entries, so some of the tail is left to check.
    std::vector<std::int32_t> List(std::int32_t category, bool cleared) {
        std::int32_t out[8];
        const std::int32_t n = ListWorldMapScenarios(out, 8, category, cleared);
        for (std::int32_t i = n; i < 8; ++i) EXPECT_EQ(out[i], -1) << "filled with -1 past the count";
        return std::vector<std::int32_t>(out, out + n);
    }
};

TEST_F(ProgressQueryTest, AreaListsFilterAndSortByKey) {
    // In table order. Area 3: 10 (key 5), 11 cleared kind 1 (key 1), 53 cleared (key 5),
    // 12 kind 4 (key 2), 13 kind 7 (key 0), 14 locked, 15 open (key 5); specials 68 and
    // 20 grouped under 12; 21 in area 12 itself.
    for (const CBtlSnFixData& r : {Scenario(10, 3, 1, 5), Scenario(11, 3, 1, 1), Scenario(53, 3, 1, 5),
                                   Scenario(12, 3, 4, 2), Scenario(13, 3, 7, 0), Scenario(14, 3, 1, 0),
                                   Scenario(15, 3, 1, 5), Scenario(68, 3, 1, 0, true),
                                   Scenario(20, 7, 1, 9, true), Scenario(21, 12, 1, 3)})
        AddFixtureRecord<CAllBtlSnFixData>(r);
    // Pairs of scenario id and state byte: 0 is locked, 1 and 2 are both offered, 3 is cleared. 11
    // and 53 share state 3 and differ only in id and key, yet 53 stays in the list that leaves
    // cleared ones out.
    const std::uint8_t states[][2] = {{10, 1}, {11, 3}, {53, 3}, {12, 2}, {13, 1}, {14, 0}, {15, 2}, {68, 1}, {20, 1}, {21, 1}};
    for (const auto& s : states) block->scenarioStates[s[0]] = s[1];

    // The keys are 2, 5, 5, 5. Equal keys keep table order, which is why 53 stands between 10 and
    // 15.
    EXPECT_EQ(List(3, false), (std::vector<std::int32_t>{12, 10, 53, 15})) << "13 waits for progress byte B";
    block->headBytes6196[5] = 1;
    EXPECT_EQ(List(3, false), (std::vector<std::int32_t>{13, 12, 10, 53, 15}));
    EXPECT_EQ(List(3, true), (std::vector<std::int32_t>{13, 11, 12, 10, 53, 15}));
    // Static because the global keeps this address until TearDown, which runs after the test
    // body's locals are gone.
    static SWorldMapQueryState display{};
    SetWorldMapShow(&display);
    EXPECT_EQ(List(3, false), (std::vector<std::int32_t>{10, 53, 15})) << "kinds 4 and 7 need the enabling byte";
    display.enableKinds4And7 = 1;
    EXPECT_EQ(List(3, false).size(), 5u);
    // 21 comes in by its area with key 3, 20 by its group flag with key 9. 68 is open and carries
    // the same flag but is left out.
    EXPECT_EQ(List(12, false), (std::vector<std::int32_t>{21, 20})) << "specials, never 68";
    EXPECT_EQ(List(7, false), (std::vector<std::int32_t>{})) << "a special is listed only under 12";
    EXPECT_EQ(List(1, true).size(), 0u);
    EXPECT_EQ(List(50, true).size(), 0u);
    std::int32_t two[2];
    // Slots fill in table order, so 10 and 11 take both and 13, with the lowest key, is never
    // reached. Sorting then puts key 1 before key 5.
    EXPECT_EQ(ListWorldMapScenarios(two, 2, 3, true), 2) << "the walk stops at the capacity, then sorts";
    EXPECT_EQ(two[0], 11);
    EXPECT_EQ(two[1], 10);
}

// The story's main scenarios (kind 0) at one location: an open or failed one is offered, a
// cleared one no longer is (unless cleared ones are asked for), so the next one the story
// opens takes its place.
TEST_F(ProgressQueryTest, AClearedMainScenarioGivesWayToTheNextOne) {
    AddFixtureRecord<CAllBtlSnFixData>(Scenario(2, 3, 0, 0));
    AddFixtureRecord<CAllBtlSnFixData>(Scenario(4, 3, 0, 1));
    const struct {
        std::uint8_t first, second;
        std::vector<std::int32_t> offered, withCleared;
    } cases[] = {
        {1, 0, {2}, {2}},
        {2, 0, {2}, {2}},
        {3, 0, {}, {2}},
        {3, 1, {4}, {2, 4}},
        {3, 2, {4}, {2, 4}},
        {3, 3, {}, {2, 4}},
        {1, 1, {2, 4}, {2, 4}},
    };
    // Only the state bytes change between rows. With both at 1 the two are offered together, so an
    // open first scenario does not hold back the second; keys 0 and 1 give the order 2, 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "states " << int(c.first) << ", " << int(c.second));
        block->scenarioStates[2] = c.first;
        block->scenarioStates[4] = c.second;
        EXPECT_EQ(List(3, false), c.offered);
        EXPECT_EQ(List(3, true), c.withCleared);
    }
}

TEST_F(ProgressQueryTest, Scenario251WaitsForProgress) {
    AddFixtureRecord<CAllBtlSnFixData>(Scenario(251, 4, 1, 0));
    block->scenarioStates[251] = 1;
    // The scenario's own state stays 1 throughout, so this byte alone decides: 4 is just below the
    // threshold and 5 reaches it.
    block->headBytes6196[6] = 4;
    EXPECT_FALSE(IsScenario251Open());
    EXPECT_EQ(List(4, false).size(), 0u);
    block->headBytes6196[6] = 5;
    EXPECT_TRUE(IsScenario251Open());
    EXPECT_EQ(List(4, false), (std::vector<std::int32_t>{251}));
}

TEST_F(ProgressQueryTest, NewQuests) {
    for (std::uint16_t id : {3, 120}) {
        CQuestFixData quest;
        quest.Reset();
        quest.id = id;
        quest.requirementIds[0] = 1;
        AddFixtureRecord<CAllQuestFixData>(quest);
    }
    EXPECT_FALSE(HasNewQuest());
    // The steps add one condition at a time: a quest counts as new when it is offered, its state
    // byte is 1 and it has not been seen.
    SetQuestOffered(120, true);
    EXPECT_TRUE(IsQuestOffered(120));
    EXPECT_FALSE(IsQuestOffered(3));
    EXPECT_FALSE(HasNewQuest()) << "an offered quest whose state byte is 0";
    block->SetQuestState(120, 1);
    EXPECT_TRUE(HasNewQuest());
    SetQuestSeen(120, true);
    EXPECT_FALSE(HasNewQuest()) << "offered and seen";
    SetQuestOffered(150, true);
    EXPECT_FALSE(IsQuestOffered(150));
    SetScenarioMarkA(499, true);
    SetScenarioMarkB(500, true);
    // 499 is 15 * 32 + 19, hence word 15, bit 19. The shift binds tighter than the mask.
    EXPECT_EQ(block->scenarioUnseen[15] >> 19 & 1u, 1u);
}

TEST_F(ProgressQueryTest, TheNextStoryQuestIsTheFirstOfferedOneWithABattle) {
    // 500 is the answer for "no quest"; it also comes back when nothing is offered and when there
    // is no game data.
    EXPECT_EQ(FindAvailableStoryQuestId(), 500) << "no table";
    struct Quest {
        std::uint16_t id;
        std::int16_t scenario;
        std::uint8_t requirement;
    };
    // Table order: 40 (no battle), 7 (no first requirement), 90, 12.
    for (const Quest q : {Quest{40, -1, 1}, Quest{7, 20, 200}, Quest{90, 31, 2}, Quest{12, 499, 3}}) {
        CQuestFixData quest;
        quest.Reset();
        quest.id = q.id;
        quest.battleScenarioId = q.scenario;
        quest.requirementIds[0] = q.requirement;
        AddFixtureRecord<CAllQuestFixData>(quest);
    }
    EXPECT_EQ(FindAvailableStoryQuestId(), 500) << "nothing offered";
    // 40 and 7 get the offered state too, so only their records can rule them out.
    for (std::uint32_t id : {40u, 7u, 12u}) block->SetQuestState(id, 1);
    block->SetQuestState(90, 2);
    EXPECT_EQ(FindAvailableStoryQuestId(), 12) << "40 has no battle, 7 is unused, 90 is accepted";
    block->SetQuestState(90, 1);
    EXPECT_EQ(FindAvailableStoryQuestId(), 90) << "table order, not id order";
    SetCurrentGameData(nullptr);
    EXPECT_EQ(FindAvailableStoryQuestId(), 500);
    SetCurrentGameData(block.get());
}

// Each query joins two save words: it is true when its feature bit is set and its notice bit is
// clear. The two bit numbers differ: NeedsNotice7 reads feature bit 7 (0x80) and notice bit 1
// (0x02).
TEST_F(ProgressQueryTest, FeaturesWaitForTheirFirstNotice) {
    struct Case {
        bool (*test)();
        std::uint32_t feature, notice;
    } cases[] = {
        {NeedsNotice7, 7, 1}, {NeedsNotice5, 5, 2}, {NeedsNotice4, 4, 5},
        {NeedsNotice3, 3, 4}, {NeedsNotice6, 6, 3}, {NeedsNotice2, 2, 7},
    };
    for (const Case& c : cases) {
        // Both words are cleared each round because the previous case leaves every feature bit but
        // its own set.
        block->flagWords3388[0] = 0;
        block->words6232[0] = 0;
        EXPECT_FALSE(c.test()) << "feature " << c.feature << " not open";
        block->flagWords3388[0] = 1u << c.feature;
        EXPECT_TRUE(c.test()) << c.feature;
        block->words6232[0] = ~(1u << c.notice);
        EXPECT_TRUE(c.test()) << c.feature << ": only its own notice bit counts";
        block->words6232[0] = 1u << c.notice;
        EXPECT_FALSE(c.test()) << c.feature << ": notice shown";
        block->flagWords3388[0] = ~(1u << c.feature);
        block->words6232[0] = 0;
        EXPECT_FALSE(c.test()) << c.feature << ": only its own feature bit counts";
    }
    block->words6232[0] = 0;
    EXPECT_TRUE(IsNoticeBit0Clear());
    EXPECT_TRUE(IsNoticeBit14Clear());
    block->words6232[0] = (1u << 0) | (1u << 14);
    EXPECT_FALSE(IsNoticeBit0Clear());
    EXPECT_FALSE(IsNoticeBit14Clear());
    // Without game data the answers match a block of zeros: the feature reads as closed and the
    // notice bit as clear.
    SetCurrentGameData(nullptr);
    EXPECT_FALSE(NeedsNotice7()) << "no game data: nothing opened";
    EXPECT_TRUE(IsNoticeBit0Clear());
}

} // namespace querytest
