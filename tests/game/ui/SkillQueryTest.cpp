// Skill panel rows of a battle unit: learned cells, row levels with and without cost
// checks (MP at and below the cost), reductions and the fill rate.
#include "game/battle/Battle.h"
#include "game/data/CharacterRecord.h"
#include "game/data/SkillFixData.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/query/SkillQueries.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/SkillPanelFixture.h"

namespace querytest {

using SkillQueryTest = SkillPanelFixture;

// Row n covers cells 3n to 3n + 2, and its level is the position of the highest cell the unit
// reaches, or -1 for none. With cells 0 to 3 learned, row 0 can reach 2 and row 1 stops at 0. At
// 30 MP skill 21 (cost 30) is payable and skill 22 (cost 50) is not, which gives level 1.
TEST_F(SkillQueryTest, RowLevelsWithAndWithoutCosts) {
    Learn({0, 1, 2, 3});
    CArmy& army = battle->GetArmy(kUnit);
    struct Case {
        std::int32_t mp;
        bool check;
        std::int32_t level;
    } cases[] = {
        {30, true, 1},  // exactly cell 1's cost
        {29, true, 0},  // one below
        {50, true, 2},
        {49, true, 1},
        {0, false, 2},  // costs not checked
    };
    for (const Case& c : cases) {
        army.SetMp(c.mp);
        EXPECT_EQ(GetSkillPanelRowLevel(kUnit, 0, c.check), c.level) << c.mp << " " << c.check;
    }
    // The last case left the unit at 0 MP. Row 1 still reads level 0 with costs checked although
    // skill 23 costs 5, so a learned first cell counts even when it cannot be paid.
    EXPECT_EQ(GetSkillPanelRowLevel(kUnit, 1, true), 0) << "cell 0 learned, cell 1 not";
    EXPECT_EQ(GetSkillPanelRowLevel(kUnit, 2, false), -1);
    EXPECT_EQ(GetSkillPanelValue(kUnit, 0, 2), 22);
    EXPECT_EQ(GetSkillPanelValue(kUnit, 1, 1), -1);
    EXPECT_EQ(GetSkillPanelValue(kUnit, 4, 0), -1);
    EXPECT_EQ(FindSkillPanelRow(kUnit, 23), 1);
    EXPECT_EQ(FindSkillPanelRow(kUnit, 24), -1) << "beyond the row's level";
    EXPECT_EQ(FindSkillPanelColumn(kUnit, 22), 2);
    EXPECT_TRUE(IsPanelRowUsable(kUnit, 0));
    EXPECT_FALSE(IsPanelRowUsable(kUnit, 1));
    EXPECT_TRUE(IsSkillLearnedByUnit(21, kUnit));
    EXPECT_FALSE(IsSkillLearnedByUnit(24, kUnit));
    EXPECT_EQ(GetUnitFamilyId(kUnit), 0);
    EXPECT_EQ(GetUnitFamilyId(kUnit + 1), -1) << "an inactive unit does not count";
    EXPECT_EQ(GetUnitFamilyId(536), -1);
}

// An actor number leads to a unit slot, the slot to a family, and the family to its tree: jobRow
// gives row 2 and the weapon's category gives column 2. The by-actor queries depend on the entry
// set here, which is why actor 10 reads -1.
TEST_F(SkillQueryTest, ActorsReachTheirUnitsPanel) {
    Learn({0, 1});
    battle->SetActorArmySlot(9, kUnit);
    EXPECT_EQ(GetActorUnit(9), kUnit);
    // 536 stands for "no unit"; the other tests hand it to the unit queries to see that they
    // answer with -1 or the origin.
    EXPECT_EQ(GetActorUnit(316), 536u);
    EXPECT_EQ(GetActorFamilyId(9), 0);
    EXPECT_EQ(GetActorSkillTreeRow(9), 2);
    EXPECT_EQ(GetUnitSkillTreeColumn(kUnit), 2);
    EXPECT_TRUE(IsSkillLearnedByActor(21, 9));
    EXPECT_EQ(GetSkillPanelValueByActor(9, 0, 1), 21);
    EXPECT_EQ(GetSkillPanelValueByActor(10, 0, 1), -1) << "an actor without a unit";
    EXPECT_EQ(GetSelectedPanelSkill(kUnit, 0), -1) << "no battle HUD";
}

TEST_F(SkillQueryTest, MarkersStandOnTheActorOrAboveTheMover) {
    CArmy& army = battle->GetArmy(kUnit);
    army.SetPosition(Vector4{10.0f, 20.0f, 30.0f, 1.0f});
    Vector4 at{9, 9, 9, 9};
    GetUnitMarkerPosition(&at, kUnit);
    EXPECT_EQ(at.x, 10.0f);
    EXPECT_EQ(at.y, 200.0f) << "180 above the mover without an actor";
    EXPECT_EQ(at.z, 30.0f);
    // The link has to hold from both sides. The army naming actor 9 is not enough, and the marker
    // stays at 20 + 180 = 200 until the actor's own entry names the unit as well.
    army.SetActorId(9);
    GetUnitMarkerPosition(&at, kUnit);
    EXPECT_EQ(at.y, 200.0f) << "actor 9's entry names no unit";
    battle->SetActorArmySlot(9, kUnit);
    GetUnitMarkerPosition(&at, kUnit);
    EXPECT_EQ(at.y, 0.0f) << "the actor's joint (no actor stands: the origin)";
    EXPECT_EQ(at.w, 1.0f);
    // Refilled with 9s so that the zeros checked next must have been written by the call and are
    // not left over from the one before.
    at = Vector4{9, 9, 9, 9};
    GetUnitMarkerPosition(&at, 536);
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.w, 1.0f);
    CBattle::SetInstance(nullptr);
    at = Vector4{9, 9, 9, 9};
    GetUnitMarkerPosition(&at, kUnit);
    EXPECT_EQ(at.y, 0.0f) << "no battle world";
}

// These are the costs in the panel's entries (3, -2, 4), separate from the MP costs in the skill
// records. The variable starts at 9 so that a result of 0 shows the function wrote it.
TEST_F(SkillQueryTest, SlotCostsAndTheirSum) {
    std::int16_t cost = 9;
    GetSkillSlotCost(&cost, 0, 2, 2);
    EXPECT_EQ(cost, 3);
    GetSkillSlotCost(&cost, 1, 2, 2);
    EXPECT_EQ(cost, 0) << "a negative cost reads 0";
    GetSkillSlotCost(&cost, 0, 3, 2);
    EXPECT_EQ(cost, 0) << "no tree there";
    EXPECT_EQ(GetSkillSlotId(2, 2, 2), 22);
    Learn({0, 1, 2});
    // Slots 0 to 2 give 3 + 0 + 4 = 7; adding the raw values would give 5.
    EXPECT_EQ(SumLearnedSkillCosts(0), 7) << "3 + 4; the negative cost is left out";
    EXPECT_EQ(SumLearnedSkillCosts(100), 0);
}

TEST_F(SkillQueryTest, CostsReductionsAndRowBytes) {
    // Skill 21 costs 30; a reduction of 40 makes it free.
    EXPECT_TRUE(CanPayPanelSkill(21, 0, 40, kUnit));
    // The MP is passed in as an argument. The reduction is in points, not percent: 40 percent off
    // 30 would still leave 18 to pay, yet the call above succeeds with 0 MP.
    EXPECT_FALSE(CanPayPanelSkill(21, 29, 0, kUnit));
    EXPECT_TRUE(CanPayPanelSkill(21, 30, 0, kUnit));
    EXPECT_FALSE(CanPayPanelSkill(250, 999, 0, kUnit));
    EXPECT_TRUE(IsSkillPanelRowCharged(kUnit, 1));
    EXPECT_FALSE(IsSkillPanelRowCharged(kUnit, 0));
    EXPECT_EQ(GetSkillPanelRowType(kUnit, 1), 2);
    // The frame step is global, so it is put back right after the one check that needs another
    // value.
    const std::uint32_t step = GetBaseFrameStep();
    SetFrameStep(2); // 30 updates per second
    // The row's byte of 40 at a step of 2 makes 20 updates to fill, and 1 / 20 = 0.05 per update.
    EXPECT_EQ(GetPanelRowFillRate(kUnit, 1, 0), 0.05f);
    SetFrameStep(step);
    EXPECT_EQ(GetPanelRowFillRate(kUnit, 0, 0), 0.0f);
    CBattle::SetInstance(nullptr);
    EXPECT_EQ(GetSkillPanelRowType(kUnit, 1), -1) << "no battle world";
}

} // namespace querytest

#include "game/ui/hud/Battle2D.h"
#include "game/ui/query/SkillShortcuts.h"

#include <string>
#include <vector>

namespace querytest {

namespace {
// What the shortcut step asked of the battle, one line per request.
std::vector<std::string> g_shortcutLog;
std::int32_t g_shownMessage = -1;
std::int32_t g_dungeonKind = -1;

// The lambdas capture nothing and work on the variables above, so a test scripts the battle by
// setting those and reads the requests from the log. The defaults let a request through: not
// blocked, not locked, accepted.
SSkillShortcutServices ScriptedShortcutServices() {
    SSkillShortcutServices s{};
    s.isBlocked = [](std::uint32_t) { return false; };
    s.isLocked = [] { return false; };
    s.acceptsSkillRequest = [](std::uint32_t) { return true; };
    s.requestCharge = [](std::uint32_t, std::int32_t skill) { g_shortcutLog.push_back("charge " + std::to_string(skill)); };
    s.requestUse = [](std::uint32_t, std::int32_t skill, std::int32_t row) {
        g_shortcutLog.push_back("use " + std::to_string(skill) + " row " + std::to_string(row));
    };
    s.cancelCharge = [](std::uint32_t) { g_shortcutLog.push_back("cancel"); };
    // A negative row takes the message away and is not logged. The row is remembered because
    // shownMessage() reports it back to the shortcut step.
    s.showMessage = [](std::int32_t row) {
        if (row >= 0) g_shortcutLog.push_back("message " + std::to_string(row));
        g_shownMessage = row;
    };
    s.shownMessage = [] { return g_shownMessage; };
    s.playSound = [](std::uint32_t id) { g_shortcutLog.push_back("sound " + std::to_string(id)); };
    s.dungeonKind = [] { return g_dungeonKind; };
    s.gatePoints = [](bool) { return 1; };
    return s;
}

constexpr std::uint64_t kPalette = 1ull << 35;
// The bit order of rows 2 and 3 is swapped here and in Pressed(); a row's held bit lies 31 above
// its pressed bit, as with 34 and 3 for row 2.
std::uint64_t Held(std::uint32_t row) {
    constexpr std::uint32_t bits[4] = {31, 32, 34, 33};
    return 1ull << bits[row];
}
std::uint64_t Pressed(std::uint32_t row) {
    constexpr std::uint32_t bits[4] = {0, 1, 3, 2};
    return 1ull << bits[row];
}
} // namespace

// Learns the first cell of each of the four rows, so row n fires skill 20 + 3n. The HUD and the
// service table are members that the shortcut code reaches through pointers, which TearDown clears
// before the fixture goes away.
class SkillShortcutTest : public SkillQueryTest {
protected:
    static constexpr std::uint32_t kActor = 9;
    void SetUp() override {
        SkillQueryTest::SetUp();
        Learn({0, 3, 6, 9});
        battle->SetActorArmySlot(kActor, kUnit);
        battle->GetArmy(kUnit).SetMp(100);
        hud = CBattle2D{};
        // One past the last row, 3, so no row starts out active.
        hud.skillPalette.activeRow = 4;
        SetBattle2D(&hud);
        services = ScriptedShortcutServices();
        SetSkillShortcutServices(&services);
        g_shortcutLog.clear();
        g_shownMessage = -1;
        g_dungeonKind = -1;
        HandleSkillShortcuts(0, kActor); // clears the previous frame's held buttons
    }
    void TearDown() override {
        SetSkillShortcutServices(nullptr);
        SetBattle2D(nullptr);
        SkillQueryTest::TearDown();
    }
    // Clears the log but not the handler's memory of held buttons, so a release can be split over
    // two calls: the last frame of one Run counts as the previous frame of the next.
    std::vector<std::string> Run(std::initializer_list<std::uint64_t> frames) {
        g_shortcutLog.clear();
        for (std::uint64_t buttons : frames) HandleSkillShortcuts(buttons, kActor);
        return g_shortcutLog;
    }
    using Log = std::vector<std::string>;
    CBattle2D hud;
    SSkillShortcutServices services;
};

TEST_F(SkillShortcutTest, ChargedRowsFireOnReleaseOthersOnPress) {
    // Row 1 (cells 3..5, skills 23..25) is charged: held for two frames, then released.
    EXPECT_EQ(Run({kPalette | Held(1), kPalette | Held(1)}), (Log{"charge 23", "charge 23"}));
    // The party panels' palette takes the held slot and opens; the card strips give way.
    EXPECT_EQ(hud.unitInfo.palette.slots[1].held, 1);
    EXPECT_EQ(hud.unitInfo.palette.slots[0].held, 0);
    EXPECT_EQ(hud.unitInfo.palette.enabled, 1);
    EXPECT_EQ(hud.monsterCards.allowed, 0);
    EXPECT_EQ(hud.commandCards.allowed, 0);
    // Row 1 was held in the last frame of the Run above, so this single frame without its bit is
    // the release.
    EXPECT_EQ(Run({kPalette}), (Log{"use 23 row 1"}));
    EXPECT_EQ(Run({kPalette | Pressed(0)}), (Log{"use 20 row 0"}));
    EXPECT_EQ(hud.skillPalette.display[0][1], 1);
    EXPECT_EQ(hud.skillPalette.shown, 1);
    EXPECT_EQ(Run({kPalette | Pressed(0) | Pressed(2)}), (Log{"use 20 row 0"})) << "the lower row only";
    EXPECT_EQ(Run({Pressed(0)}), (Log{})) << "palette released, no row flag";
    EXPECT_EQ(hud.unitInfo.palette.enabled, 0);
    EXPECT_EQ(hud.monsterCards.allowed, 1) << "the strips are back";
    EXPECT_EQ(hud.commandCards.allowed, 1);
    // With its flag set, a row answers to its button even while the palette button is up.
    hud.skillPalette.rowFlag[0] = 1;
    EXPECT_EQ(Run({Pressed(0)}), (Log{"use 20 row 0"}));
}

TEST_F(SkillShortcutTest, RefusalsAndTheMessageHold) {
    // The fixture's panel has to go first, so that the one record for row 2, column 2 is this one,
    // with skill 171 in cell 6, the first cell of row 2.
    CAllSkillSystemFixData::Destroy();
    CSkillSystemFixData panel;
    panel.Reset();
    panel.row = 2;
    panel.column = 2;
    for (std::int32_t i = 0; i < 12; ++i) panel.entries[i].skillId = static_cast<std::int16_t>(20 + i);
    panel.entries[6].skillId = 171;
    panel.rowBytes[1] = 2;
    AddFixtureRecord<CAllSkillSystemFixData>(panel);
    g_dungeonKind = 2;
    EXPECT_EQ(Run({kPalette | Pressed(2)}), (Log{"sound 1153", "message 2907"}));
    // shownMessage() still returns 2907, so the refusal repeats neither the sound nor the message.
    EXPECT_EQ(Run({kPalette, kPalette | Pressed(2)}), (Log{})) << "2907 still shown";
    g_dungeonKind = 1;
    EXPECT_EQ(Run({kPalette | Pressed(2)}), (Log{"use 171 row 2"}));

    // A charged row that cannot be paid on release: 2909 waits while the hold counts,
    // and the pending charge goes either way.
    battle->GetArmy(kUnit).SetMp(0);
    CAllSkillFixData::Destroy();
    CSkillFixData dear;
    dear.Reset();
    dear.id = 23;
    dear.kind = 0;
    dear.mpCostOrAmount = 40;
    AddFixtureRecord<CAllSkillFixData>(dear);
    hud.skillPalette.messageHold = 30;
    // The held frame logs no charge because 40 MP cannot be paid from 0; the release then logs
    // just the cancel.
    EXPECT_EQ(Run({kPalette | Held(1), kPalette}), (Log{"cancel"}));
    hud.skillPalette.messageHold = 0;
    hud.unitInfo.palette.coolDown = 30; // the palette's own hold after a use
    EXPECT_EQ(Run({kPalette | Held(1), kPalette}), (Log{"cancel"}));
    hud.unitInfo.palette.coolDown = 0;
    EXPECT_EQ(Run({kPalette | Held(1), kPalette}), (Log{"message 2909", "cancel"}));
    NotifyPaletteSkillUsed(kUnit, 20);
    EXPECT_EQ(hud.skillPalette.messageHold, 60);
}

} // namespace querytest

#include "game/ui/query/CampScreens.h"

namespace querytest {

TEST_F(SkillShortcutTest, NoButtonsWhileTheCampWalkInRuns) {
    static CampMainRecord camp{};
    camp.mode = 5;
    camp.walkInStep = 5;
    camp.keepers.playerUnit = kUnit;
    SetCampMain(&camp);
    // The camp point lies at x 9600, z 15000. A distance of exactly 50 along either axis counts as
    // arrived, and 51 is still walking.
    struct Case {
        float x, z;
        bool running;
    } cases[] = {{9600.0f, 15050.0f, false}, {9650.0f, 15000.0f, false}, {9600.0f, 15051.0f, true}, {9000.0f, 0.0f, true}};
    for (const Case& c : cases) {
        battle->GetArmy(kUnit).SetPosition(Vector4{c.x, 0.0f, c.z, 1.0f});
        EXPECT_EQ(IsCampWalkInRunning(), c.running) << c.x << " " << c.z;
    }
    camp.walkInStep = 4;
    EXPECT_FALSE(IsCampWalkInRunning());
    SetCampMain(nullptr);
    EXPECT_FALSE(IsCampWalkInRunning());
    EXPECT_FALSE(IsCurrentDungeonKindOne()) << "no battle environment";
    // Without an environment the shortcuts run as in combat.
    EXPECT_EQ(FilterSkillShortcutInput(kPalette | Pressed(0), kActor), kPalette | Pressed(0));
    // The filter returned the buttons unchanged and also ran the shortcut step on them, which is
    // where this request comes from. SetUp left the log empty.
    EXPECT_EQ(g_shortcutLog, (std::vector<std::string>{"use 20 row 0"}));
}

} // namespace querytest

#include "game/ui/query/ScreenCommands.h"

namespace querytest {

TEST_F(SkillShortcutTest, TheWalkInStickPointsAtTheCampPoint) {
    static CampMainRecord camp{};
    camp.mode = 5;
    camp.walkInStep = 5;
    camp.keepers.playerUnit = kUnit;
    SetCampMain(&camp);
    battle->GetArmy(kUnit).SetPosition(Vector4{9600.0f, 0.0f, 14000.0f, 1.0f}); // due +z
    float x = 0, y = 0;
    std::int16_t x16 = 0, y16 = 0;
    GetCampWalkStick(&x, &y, &x16, &y16);
    EXPECT_NEAR(x, 0.0f, 1e-4f);
    EXPECT_EQ(y, 127.0f);
    EXPECT_EQ(y16, 127);
    // 100 away gives the same full deflection of 127 as 1000 away did, so the stick carries the
    // direction and not the distance.
    battle->GetArmy(kUnit).SetPosition(Vector4{9700.0f, 0.0f, 15000.0f, 1.0f}); // due -x
    GetCampWalkStick(&x, &y, &x16, &y16);
    EXPECT_EQ(x16, -127);
    SetCampMain(nullptr);
}

} // namespace querytest
