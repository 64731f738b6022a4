// Party lists, character records, experience and level gains, and the camp keeper
// table, over the fixture game data.
#include "game/data/CharacterIndex.h"
#include "game/ui/query/CampScreens.h"
#include "game/ui/query/PartyQueries.h"
#include "tests/game/ui/QueryFixture.h"

namespace querytest {

// The queries speak in family ids while the saved block is indexed by character, so expected
// values go through Family. The thirteen joined characters are set here, and a test that needs one
// who has not joined clears the flag itself.
class PartyQueryTest : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        // Character index i is joined for i < 13.
        for (std::int32_t i = 0; i < 13; ++i) block->characters[i].joined = 1;
    }
    static std::int32_t Family(std::uint32_t index) { return CharacterIndexToFamilyId(index); }
    // Fills the party from its reset state. Positions hold character indices with -1 for an empty
    // place; in the roster 16 marks an entry with nobody in it.
    void Formation(std::initializer_list<std::int8_t> positions, std::initializer_list<std::uint8_t> roster) {
        CPartyFormation& party = block->party;
        party.Reset();
        std::int32_t i = 0;
        for (std::int8_t p : positions) party.positions[i++] = p;
        i = 0;
        for (std::uint8_t r : roster) party.roster[i++] = r;
    }
};

TEST_F(PartyQueryTest, ActiveAndReserveLists) {
    Formation({3, 0, -1, -1}, {3, 0, 7, 9, 16});
    std::int32_t out[6];
    // This list holds the reserve: those in the roster who have no position. Of 3, 0, 7 and 9 the
    // first two are active, so 7 and 9 remain, and unused entries are filled with -1.
    ASSERT_EQ(ListPartyCharacters(out, 6), 2);
    EXPECT_EQ(out[0], Family(7));
    EXPECT_EQ(out[1], Family(9));
    EXPECT_EQ(out[2], -1);
    // The active members come first, in position order, and the reserve follows.
    ASSERT_EQ(ListAllPartyCharacters(out, 6), 4);
    const std::int32_t all[6] = {Family(3), Family(0), Family(7), Family(9), -1, -1};
    for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(out[i], all[i]) << i;
    ASSERT_EQ(ListAllPartyCharacters(out, 3), 3) << "the reserve fills what the capacity leaves";
    EXPECT_EQ(out[2], Family(7));
    // With the flag set the leader is left out of the active members, so 0 alone remains.
    ASSERT_EQ(ListPartyFamilyIds(out, 6, true), 1);
    EXPECT_EQ(out[0], Family(0));
    EXPECT_EQ(GetPartyLeaderFamilyId(), Family(3));
    EXPECT_TRUE(IsCharacterInParty(Family(0)));
    EXPECT_FALSE(IsCharacterInParty(Family(7)));
    EXPECT_FALSE(IsCharacterInParty(100));
}

TEST_F(PartyQueryTest, AddingAndRemovingMembers) {
    Formation({3, 0, 5, -1}, {3, 0, 5, 16});
    RemoveCharacterFromParty(Family(3)); // the leader stays
    EXPECT_EQ(block->party.GetMember(0), 3);
    RemoveCharacterFromParty(Family(0));
    EXPECT_EQ(block->party.GetMember(1), 5) << "those behind move up";
    EXPECT_EQ(block->party.GetMember(2), -1);
    // The fixture joined character 8, so the flag is cleared to check that someone who has not
    // joined is turned away.
    block->characters[8].joined = 0;
    AddCharacterToParty(Family(8)); // not joined
    EXPECT_EQ(block->party.CountMembers(), 2);
    AddCharacterToParty(Family(5)); // already there
    EXPECT_EQ(block->party.CountMembers(), 2);
    // The new member takes the first empty place, which is 2 after the removal above.
    AddCharacterToParty(Family(6));
    EXPECT_EQ(block->party.GetMember(2), 6);
    // Roster and positions are kept apart: joining the party did not enter 6 in the roster, so it
    // is added here and lands in entry 3.
    AddCharacterToRoster(Family(6));
    EXPECT_EQ(block->party.GetRosterEntry(3), 6);
    RemoveCharacterFromRoster(Family(0));
    // The roster closes its gap as well: 3, 0, 5, 6 becomes 3, 5, 6.
    EXPECT_EQ(block->party.GetRosterEntry(1), 5);
    EXPECT_EQ(block->party.GetRosterCount(), 3);
}

TEST_F(PartyQueryTest, ExperienceAndLevelGains) {
    const std::int32_t family = Family(2);
    CGrowFixData growth;
    growth.Reset();
    // Each column grows evenly with the level, so a gain is the difference in levels times a fixed
    // amount: 10 for HP, 1 for MP, 2 and -1 for the two stats. Row 0 is left as reset.
    for (std::int32_t level = 1; level <= 99; ++level) {
        growth.rows[level].exp = static_cast<std::uint32_t>(level * 1000);
        growth.rows[level].maxHp = static_cast<std::int16_t>(100 + 10 * level);
        growth.rows[level].maxMp = static_cast<std::int16_t>(level);
        growth.rows[level].stats[0] = static_cast<std::int16_t>(2 * level);
        growth.rows[level].stats[1] = static_cast<std::int16_t>(-level);
    }
    AddFixtureGrowth(static_cast<std::uint32_t>(family), growth);
    CCharacterRecord& record = block->characters[2];
    // The need is the next level's row minus the experience held: 11000 - 10500 = 500. Level 98
    // still reads row 99, while level 99 has no next row and answers 0.
    struct Case {
        std::int16_t level;
        std::uint32_t exp;
        std::int32_t toNext;
    } cases[] = {
        {10, 10500, 500},  // row 11 needs 11000
        {10, 12000, 0},    // more than the next row needs: never negative
        {98, 0, 99000},
        {99, 0, 0},
    };
    for (const Case& c : cases) {
        record.level = c.level;
        record.experience = c.exp;
        EXPECT_EQ(GetExpToNextLevel(family), c.toNext) << c.level << " " << c.exp;
    }
    record.level = 10;
    EXPECT_EQ(GetCharacterLevel(family), 10);
    EXPECT_EQ(GetCharacterGrowthValueA(family), 20);
    EXPECT_EQ(GetCharacterGrowthValueB(family), -10);
    EXPECT_EQ(GetLevelGainHp(family, 10, 10), 0);
    // Both levels are held within 1 to 99 before the rows are read, so 0 counts as 1 and 150 as
    // 99.
    EXPECT_EQ(GetLevelGainHp(family, 0, 150), 980) << "rows 1 and 99: 1090 - 110";
    EXPECT_EQ(GetLevelGainMp(family, 20, 10), -10) << "a fall is returned as it is";
    EXPECT_EQ(GetLevelGainA(family, 1, 3), 4);
    EXPECT_EQ(GetLevelGainB(family, 1, 3), -2);
    // A family with no growth table gains nothing.
    EXPECT_EQ(GetLevelGainHp(100, 1, 3), 0);
    EXPECT_EQ(GetExpToNextLevel(99), 0) << "a family without a record";
    // Where a level starts, the level held within 1..99.
    EXPECT_EQ(GetLevelStartExp(family, 10), 10000);
    EXPECT_EQ(GetLevelStartExp(family, 0), 1000);
    EXPECT_EQ(GetLevelStartExp(family, 150), 99000);
    EXPECT_EQ(GetLevelStartExp(100, 5), 0);
}

TEST_F(PartyQueryTest, CampKeepers) {
    // Being static, the table keeps its contents between runs of the test, so it is reset before
    // the first check.
    static CampKeeperTable table;
    ResetCampKeepers(table);
    EXPECT_EQ(table.playerUnit, 536u);
    EXPECT_EQ(GetCampKeeperFamilyId(table, 0), -1);
    // With no player manager the player's unit keeps its reset value, but the keepers' family ids
    // are still filled in.
    InitCampKeepers(table); // no player manager
    EXPECT_EQ(table.playerUnit, 536u);
    const std::int32_t defaults[11] = {39, 40, 41, 17, 42, 43, 44, 45, 46, 33, 92};
    for (std::uint32_t i = 0; i < 11; ++i) EXPECT_EQ(GetCampKeeperFamilyId(table, i), defaults[i]) << i;
    // Eleven keepers have indices 0 to 10, so 11 is the first index outside and answers -1.
    EXPECT_EQ(GetCampKeeperFamilyId(table, 11), -1);
    EXPECT_EQ(GetCampKeeperUnit(table, 0), 536u) << "no battle world";
    // Before, slot 536 matched the first keeper absent from the scene.
    EXPECT_EQ(FindCampKeeperIndex(table, 536), -1);
    EXPECT_EQ(FindCampKeeperIndex(table, 5), -1);
    SetUnitTalkValue(table, 5, 0);
    // Taking a value also removes it, so the second take answers -1. A stored 0 is a real value
    // and must not be confused with nothing stored.
    EXPECT_EQ(TakeUnitTalkValue(table, 5), 0);
    EXPECT_EQ(TakeUnitTalkValue(table, 5), -1);
    SetUnitTalkValue(table, 536, 3);
    // A value set for 536 is not kept, so unlike slot 5 its first take already finds nothing.
    EXPECT_EQ(TakeUnitTalkValue(table, 536), -1);
    SetUnitTalkValue(table, 7, 2);
    ClearUnitTalkValue(table, 7);
    EXPECT_EQ(TakeUnitTalkValue(table, 7), -1);
    EXPECT_EQ(GetUnitArmy(table, 3), nullptr);
}

} // namespace querytest
