// The battle list of a location and the monster list of a battle, over fixture tables.
#include "WorldMapFixture.h"

#include "game/data/QuestFixData.h"

namespace wmaptest {

// The lists are created here as local objects, apart from the ones the map holds, so their rows
// can be checked without playing a visit. They still draw on the fixture's pools and are
// terminated inside the test.
class WorldMapListsTest : public WorldMapFixture {
protected:
    std::vector<std::int32_t> Battles(std::int32_t location) {
        CMenuWMapBattle list;
        list.Initialize();
        list.location = location;
        list.Open(true, true);
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < list.list.count; ++i) {
            // Moves the cursor through the rows and reads the value under it, so the result is in
            // the order shown. An empty list gives an empty vector.
            list.list.cursor = i;
            out.push_back(list.GetCursorValue());
        }
        list.Terminate();
        return out;
    }
    void Monster(std::int16_t id, std::int16_t group) {
        CMonsterData m;
        m.Reset();
        m.id = id;
        // The group decides which monsters count as the same: two with an equal baseMonsterId
        // share one entry in the monster list.
        m.baseMonsterId = group;
        querytest::AddFixtureRecord<CAllMonsterData>(m);
    }
    void Entry(std::int16_t id, std::int16_t battle, std::int16_t monster, std::int8_t kind = 1) {
        CBattleEntryFixData e;
        e.Reset();
        e.id = id;
        e.scenarioId = battle;
        e.unitId = monster;
        e.kind = kind;
        querytest::AddFixtureRecord<CAllBattleEntryFixData>(e);
    }
    static void Show(CMenuWMapMonster& list, std::int32_t battle) {
        list.Initialize();
        // The battle is set before Open, since the rows are there to be counted as soon as Open
        // returns. Terminate is left to the caller.
        list.battle = battle;
        list.Open(true, true);
    }
    void Memo(std::int16_t monster, std::int16_t shown, std::uint8_t rank) {
        CMonsterMemoFixData m;
        m.Reset();
        m.monsterId = shown;
        // The entry is looked up by this id and shown as monsterId, so Memo(5, 105, 2) makes
        // monster 5 appear as 105 with rank 2.
        m.moreMonsterIds[0] = monster;
        m.byte17 = rank;
        querytest::AddFixtureRecord<CAllMonsterMemoFixData>(m);
    }
};

// Order comes from the keys and not from the table: 41 has key 1, 40 has 3, 43 has 4 and 53 has 5.
// State 2 is offered like state 1, while state 3 drops a battle unless its kind or its number
// keeps it.
TEST_F(WorldMapListsTest, TheBattleListHoldsWhatTheLocationOffersBySortKey) {
    // Location 3: 40 (key 3), 41 (key 1), 42 cleared kind 1 (gone), 43 cleared kind 5
    // (kept), 53 cleared (kept), 44 locked. Location 12: 60 marked any-location
    // elsewhere, 61 at 12 unmarked, 68 marked but never listed.
    Offer(40, 3, 1, 1, false, 3);
    Offer(41, 3, 2, 2, false, 1);
    Offer(42, 3, 1, 3);
    Offer(43, 3, 5, 3, false, 4);
    Offer(53, 3, 1, 3, false, 5);
    Offer(44, 3, 1, 0);
    Offer(60, 7, 1, 1, true);
    Offer(61, 12, 1, 1);
    Offer(68, 7, 1, 1, true);
    EXPECT_EQ(Battles(3), (std::vector<std::int32_t>{41, 40, 43, 53}));
    EXPECT_EQ(Battles(12), (std::vector<std::int32_t>{60})) << "only records marked any-location, never 68";
    // Both records placed at 7 are marked any-location, so location 7 itself has nothing to offer.
    EXPECT_EQ(Battles(7), (std::vector<std::int32_t>{}));
    block->scenarioStates[40] = block->scenarioStates[41] = block->scenarioStates[43] = block->scenarioStates[53] = 3;
    // 43 and 53 would stay in the list when cleared, so state 0 takes them out. 40 of kind 1 and
    // 41 of kind 2 go because of state 3.
    block->scenarioStates[43] = block->scenarioStates[53] = 0;
    EXPECT_EQ(Battles(3), (std::vector<std::int32_t>{})) << "everything cleared and none of kinds 4, 5, 7 or battle 53";
}

TEST_F(WorldMapListsTest, SelectOpensTheMonsterListOnlyForKindsFourFiveAndSeven) {
    // Location 3 offers battles of kinds 1, 2, 3, 6 and 4.
    const std::uint8_t kinds[] = {1, 2, 3, 6, 4};
    // The key is the index, so row i holds battle 40 + i and can be compared with kinds[i]. Kind 4
    // stands last because its monster list takes the focus, and the check for focus would fail on
    // any row after it.
    for (std::int16_t i = 0; i < 5; ++i) Offer(static_cast<std::int16_t>(40 + i), 3, kinds[i], 1, false, i);
    block->scenarioFlags = 1u << 14;
    map->Start(); // publishes the tutorial-allowed flag the lists read
    CMenuWMapBattle list;
    list.Initialize();
    list.location = 3;
    list.Open(true, true);
    list.SetInputFocus(true);
    ASSERT_EQ(list.list.count, 5u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        list.list.cursor = i;
        list.UpdateMain();
        list.pressedButtons = CMenuWMapBattle::kSelectButton;
        list.UpdateInput();
        const bool opens = kinds[i] == 4;
        EXPECT_EQ(list.monsterListAvailable, opens) << "kind " << int(kinds[i]);
        // Opening can take several frames, so a list still on its way counts as opened.
        EXPECT_EQ(list.monsters.state == CPartWindow::kOpening || list.monsters.state == CPartWindow::kOpen, opens)
            << "kind " << int(kinds[i]);
        EXPECT_EQ(list.HasInputFocus(), !opens);
        // Battles 40 to 44 are bits 8 to 12 of word 1. The bit is expected for every kind, whether
        // or not the monster list opens.
        EXPECT_TRUE(block->scenarioSeen[(40 + i) / 32] & (1u << ((40 + i) % 32))) << "resting on a battle marks it viewed";
    }
    EXPECT_EQ(list.monsters.battle, 44);
    // The closing is played by hand. The static callback is given the battle list as its context,
    // which is how it finds the list that gets the focus back.
    list.monsters.resultReady = true;
    CMenuWMapBattle::OnMonsterListClosed(&list);
    EXPECT_TRUE(list.HasInputFocus()) << "the battle list has the focus again";
    EXPECT_EQ(list.monsters.state, CPartWindow::kClosed);
    list.Terminate();
}

// Each list's rows fill its own area inside its frame, as wide as the area: the battle
// list's from (120, 352) to (896, 640) in rows of 48, the monster list's from (508, 252)
// to (1392, 820) in rows of 96.
TEST_F(WorldMapListsTest, EachListsRowsStandInsideItsFrame) {
    Offer(40, 3, 4, 1, false, 0);
    Offer(41, 3, 1, 1, false, 1);
    Monster(0, 0);
    Entry(0, 40, 0);
    CMenuWMapBattle battles;
    battles.Initialize();
    battles.location = 3;
    battles.Open(true, true);
    // The monster list is a member of the battle list, opened here on battle 40 directly, without
    // a select press.
    Show(battles.monsters, 40);
    struct Case {
        const char* name;
        CMenuWindow& menu;
        std::int32_t left, top, right, bottom;
        float rowHeight;
    };
    const Case cases[] = {{"battles", battles, 120, 352, 896, 640, 48.0f},
                          {"monsters", battles.monsters, 508, 252, 1392, 820, 96.0f}};
    for (const Case& c : cases) {
        ASSERT_GT(c.menu.list.count, 0u) << c.name;
        c.menu.list.cursor = 0;
        EXPECT_EQ(c.menu.list.rectLeft, c.left) << c.name;
        EXPECT_EQ(c.menu.list.rectTop, c.top) << c.name;
        EXPECT_EQ(c.menu.list.rectRight, c.right) << c.name;
        EXPECT_EQ(c.menu.list.rectBottom, c.bottom) << c.name;
        // The widths come to 776 for the battles (896 - 120) and 884 for the monsters (1392 -
        // 508).
        EXPECT_FLOAT_EQ(c.menu.lines[0].width, static_cast<float>(c.right - c.left)) << c.name;
        EXPECT_FLOAT_EQ(c.menu.lines[0].pitch, c.rowHeight) << c.name;
        float x = 0.0f, y = 0.0f;
        c.menu.list.GetCursorRowPosition(&x, &y);
        EXPECT_FLOAT_EQ(x, static_cast<float>(c.left)) << c.name << ": the cursor row's left edge";
        EXPECT_GE(y, static_cast<float>(c.top)) << c.name;
        // The whole row has to fit, not just its top edge: y may be at most 592 for the battles
        // (640 - 48) and 724 for the monsters (820 - 96).
        EXPECT_LE(y + c.rowHeight, static_cast<float>(c.bottom)) << c.name << ": the cursor row inside the area";
        EXPECT_GE(static_cast<float>(c.left), c.menu.list.frameX) << c.name;
        EXPECT_LE(static_cast<float>(c.right), c.menu.list.frameX + c.menu.list.frameWidth) << c.name;
    }
    battles.Terminate();
}

TEST_F(WorldMapListsTest, MonstersAreListedOncePerGroupAtMostSixteenInEightRows) {
    // Battle 40: monsters 0..19 in 20 groups, then monster 30 of group 0 again; the
    // memo shows monster 5 as 105 with rank 2; an arms entry and a monster beyond the
    // table are left out.
    for (std::int16_t m = 0; m < 20; ++m) {
        Monster(m, m);
        Entry(m, 40, m);
    }
    Monster(30, 0);
    Entry(30, 40, 30);
    Entry(31, 40, 7, 2);
    Entry(32, 40, 150);
    Memo(5, 105, 2);
    CMenuWMapMonster list;
    Show(list, 40);
    EXPECT_EQ(list.table.count, 20u) << "one entry per group";
    EXPECT_EQ(list.list.count, 8u) << "8 rows of two: 16 of the 20";
    std::int32_t a = 0, b = 0;
    std::uint32_t ra = 9, rb = 9;
    // Row n shows entries 2n and 2n + 1, so row 2 gives entries 4 and 5. The ranks start at 9 so
    // that a 0 can only come from the call.
    GetMonsterPair(&list.table, 2, &a, &ra, &b, &rb);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(ra, 0u);
    EXPECT_EQ(b, 105) << "the memo entry's monster";
    EXPECT_EQ(rb, 2u) << "and its rank";
    // Row 10 would need entries 20 and 21, but the table ends at 19, so both sides come back as
    // -1.
    GetMonsterPair(&list.table, 10, &a, &ra, &b, &rb);
    EXPECT_EQ(a, -1) << "beyond the count";
    EXPECT_EQ(b, -1);

    // A battle with three monsters of two groups: two entries, the first of the group.
    list.Terminate();
    // The first entry of a group stands for it. Here 30 comes before 0 and both are of group 0, so
    // 30 stays; in battle 40 monster 0 came first and 30 was left out. The two entries then fill a
    // single row.
    Entry(40, 41, 3);
    Entry(41, 41, 30);
    Entry(42, 41, 0);
    CMenuWMapMonster small;
    Show(small, 41);
    EXPECT_EQ(small.table.count, 2u);
    EXPECT_EQ(small.table.entries[1].monsterId, 30) << "30 stands for group 0, 0 is skipped";
    EXPECT_EQ(small.list.count, 1u);
    small.Terminate();
}

} // namespace wmaptest
