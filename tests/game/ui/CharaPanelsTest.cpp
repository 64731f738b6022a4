// The character parameter panels' sources as one table (the camp, a battle unit that is
// active, inactive or down, level 99, experience past the display, a growth row below
// the experience, a member without a record, no member), the totals of both sources,
// and the equipment, skill and magic pages over family 0's small magic tree.
#include "game/battle/UnitTypes.h"
#include "game/data/BagSaveData.h"
#include "game/ui/menu/CharaParamSource.h"
#include "game/ui/menu/CharaStatusEquip.h"
#include "game/ui/menu/CharaStatusMagic.h"
#include "game/ui/menu/CharaStatusParam.h"
#include "game/ui/menu/CharaStatusSkill.h"
#include "tests/game/ui/CharaMenuFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace charatest {
namespace {

// Gives family 0 two sources with different numbers: the save record at 1500 experience with 300
// HP from the growth table, and the unit of HeroUnit at 2100 experience with 500 of 777 HP. A
// value on a panel therefore tells which of them was read.
class CharaPanelsTest : public CharaMenuFixture {
protected:
    void SetUp() override {
        CharaMenuFixture::SetUp();
        AddGrowth(50);
        CFamilyData noRecord; // family 1 plays no character: it has no save record
        noRecord.Reset();
        noRecord.id = 1;
        noRecord.jobRow = 2;
        noRecord.startLevel = 3;
        querytest::AddFixtureRecord<CAllFamilyData>(noRecord);
        // The shown level is the stored one, not worked out from the experience: by the growth
        // table 1500 would be level 4. Level 6 starts at 2500, so 1000 are left to the next level.
        Hero().level = 5;
        Hero().experience = 1500;
        Hero().joined = 1;
        // The slot takes what AddEquipment returns, not the weapon id, so the weapon has to be in
        // the bag first. Its attack is the 101 in the expected totals.
        Hero().EquipSlot(0, static_cast<std::uint32_t>(block->equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kWeapon, 1, 1))));
    }
    // Family 0's growth: level l starts at 500 (l - 1) experience; every row the same
    // values, stat A as given.
    void AddGrowth(std::int16_t statA) {
        // Drops the earlier table, so a test can call this again after SetUp with another stat A.
        CAllGrowFixData::Destroy();
        CGrowFixData growth;
        growth.Reset();
        for (std::int32_t l = 1; l <= 99; ++l) {
            CGrowRow& row = growth.rows[l];
            row.exp = static_cast<std::uint32_t>(500 * (l - 1));
            row.level = static_cast<std::int8_t>(l);
            row.maxHp = 300;
            row.maxMp = 40;
            row.stats[0] = statA;
            row.stats[1] = 30;
            row.stats[2] = 20;
            row.stats[3] = 10;
        }
        querytest::AddFixtureGrowth(0, growth);
    }
    CCharacterRecord& Hero() { return block->characters[0]; }
    // Family 0's unit in party slot 0 at 2100 experience (level 5), HP 500 of 777.
    CArmy& HeroUnit(std::uint64_t flags) {
        unitType.Init(0, 0);
        // Takes the total, not a gain: the level 99 case calls it again with 49000 and expects
        // 49000. Here 2100 lies between 2000 and 2500, which is level 5 with 400 to go.
        unitType.ApplyExperience(2100);
        CArmy& unit = BattleUnit(0, 0, flags);
        unit.SetUnitType(&unitType);
        unit.SetMaxHp(777);
        unit.SetHp(500);
        unit.SetMaxMp(60);
        unit.SetMp(20);
        return unit;
    }
    CUnitTypeFamily unitType;
};

// The unit is read in a battle scene while it has flag 1 and not 0x8; in the camp, inactive or
// down, the save answers instead. The distance to the next level is held at 0: 5000 experience at
// level 5 is already past the 2500 where level 6 starts.
TEST_F(CharaPanelsTest, EachSourceShowsItsLevelExperienceAndNextLevel) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::int32_t familyId;
        bool read, fromUnit;
        std::int32_t level, exp, toNext, hp, maxHp;
    } cases[] = {
        {"camp, even with a unit", [this] { HeroUnit(1); UseCampScene(); }, 0, true, false, 5, 1500, 1000, 300, 300},
        {"battle, active unit", [this] { HeroUnit(1); }, 0, true, true, 5, 2100, 400, 500, 777},
        {"battle, inactive unit", [this] { HeroUnit(0); }, 0, true, false, 5, 1500, 1000, 300, 300},
        {"battle, unit down", [this] { HeroUnit(1 | 0x8); }, 0, true, false, 5, 1500, 1000, 300, 300},
        {"level 99 in the save", [this] { Hero().level = 99; Hero().experience = 49000; }, 0, true, false, 99, 49000, 0, 300, 300},
        {"level 99 on the unit", [this] { HeroUnit(1); unitType.ApplyExperience(49000); }, 0, true, true, 99, 49000, 0, 500, 777},
        {"experience past the display", [this] { Hero().experience = 12000000; }, 0, true, false, 5, 9999999, 0, 300, 300},
        {"growth row below the experience", [this] { Hero().experience = 5000; }, 0, true, false, 5, 5000, 0, 300, 300},
        {"no save record", [] {}, 1, true, false, 3, 0, 0, 40, 40},
        {"no member", [] {}, -1, false, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        c.setUp();
        // The lookup has to follow setUp, which creates the battle whose party slots hold the
        // unit.
        const std::uint32_t slot = FindPartyUnitSlot(c.familyId);
        CharaParamValues v;
        EXPECT_EQ(ReadCharaParams(c.familyId, slot, &v), c.read) << c.name;
        EXPECT_EQ(v.fromUnit, c.fromUnit) << c.name;
        EXPECT_EQ(v.level, c.level) << c.name;
        EXPECT_EQ(v.exp, c.exp) << c.name;
        EXPECT_EQ(v.toNextLevel, c.toNext) << c.name;
        EXPECT_EQ(v.hp, c.hp) << c.name;
        EXPECT_EQ(v.maxHp, c.maxHp) << c.name;
        // Back to the camp's save for the next case.
        CBattle::SetInstance(nullptr);
        CBattleEnv::SetInstance(nullptr);
        // BattleUnit sets scene type 1 only while battle is null. If the battle stayed after the
        // camp case, the next HeroUnit would keep scene type 0 and its unit would not be read.
        battle.reset();
        Hero().level = 5;
        Hero().experience = 1500;
    }
}

// Stat A 9950 and the weapon's 101: the unit's total is held at 9999, the save's
// stays the plain sum.
TEST_F(CharaPanelsTest, UnitTotalsAreHeldWhileTheSavesAreSums) {
    AddGrowth(9950);
    CharaParamValues saved, live;
    ASSERT_TRUE(ReadCharaParams(0, CArmy::kNoSlot, &saved));
    EXPECT_EQ(saved.totals[0], 9950 + 101);
    EXPECT_EQ(saved.totals[1], 30);
    // The params leave the weapon out, the totals include it.
    EXPECT_EQ(saved.params[0], 9950);
    EXPECT_EQ(saved.params[3], 10);
    HeroUnit(1);
    ASSERT_TRUE(ReadCharaParams(0, FindPartyUnitSlot(0), &live));
    ASSERT_TRUE(live.fromUnit);
    EXPECT_EQ(live.totals[0], 9999);
    EXPECT_EQ(live.totals[1], 30);
    EXPECT_EQ(live.totals[2], 20);
    EXPECT_EQ((std::vector<std::int32_t>{live.params[0], live.params[1], live.params[2], live.params[3]}),
              (std::vector<std::int32_t>{9950, 30, 20, 10}));
    // The unit's own 20 of 60, where the growth table would give 40.
    EXPECT_EQ(live.mp, 20);
    EXPECT_EQ(live.maxMp, 60);
}

TEST_F(CharaPanelsTest, TheParameterPageShowsNothingWithoutAMember) {
    CUICharaStatusParam page;
    page.Initialize();
    page.SetCharacter(-1);
    page.DrawMain();
    EXPECT_EQ(page.shown.level, 0);
    page.SetCharacter(0);
    page.DrawMain();
    EXPECT_EQ(page.shown.level, 5);
    EXPECT_EQ(page.shown.totals[0], 50 + 101);
    page.Terminate();
}

TEST_F(CharaPanelsTest, TheEquipmentPageShowsTheSavedSlotsAndAnEmptySecondWeaponDim) {
    Hero().SetCostume(3);
    CUICharaStatusEquip page;
    page.Initialize();
    page.SetCharacter(0);
    page.DrawMain();
    EXPECT_EQ(page.shownRefs[0].kind, 5u);
    EXPECT_EQ(page.shownRefs[0].id, 999 + 0) << "the first bag entry";
    EXPECT_EQ(page.shownColours[0], 14);
    EXPECT_EQ(page.shownRefs[1].id, -1);
    EXPECT_EQ(page.shownColours[1], 24) << "no second weapon: the dim text";
    EXPECT_EQ(page.shownRefs[3].id, -1) << "an empty accessory";
    // Slots 1 and 3 are both empty with id -1, but just the second weapon is dimmed, so the colour
    // does not follow from the empty id alone.
    EXPECT_EQ(page.shownColours[3], 14);
    EXPECT_EQ(page.shownRefs[6].kind, 9u);
    page.SetCharacter(1);
    page.DrawMain();
    // The page still held kind 5 from the member before; a member without a record has to clear
    // it.
    EXPECT_EQ(page.shownRefs[0].kind, 0u) << "no record: nothing";
    page.Terminate();
}

// Family 0's tree (job row 2, weapon category 2): magic slots 0..11 in four groups and
// learn slot 12 holding skill 20 again.
class CharaSkillPagesTest : public CharaPanelsTest {
protected:
    void SetUp() override {
        CharaPanelsTest::SetUp();
        CSkillSystemFixData basic;
        basic.Reset();
        basic.row = 2;
        basic.column = 2;
        // Three slots make a group and -1 is an empty slot: {20, 21, 22}, {23}, {26, 27} and a
        // group with nothing.
        const std::int16_t ids[12] = {20, 21, 22, 23, -1, -1, 26, 27, -1, -1, -1, -1};
        for (std::uint32_t s = 0; s < 12; ++s) basic.entries[s] = {ids[s], 0, 1, -1};
        querytest::AddFixtureRecord<CAllSkillSystemFixData>(basic);
        CSkillLearnFixData learn;
        learn.Reset();
        learn.row = 2;
        learn.column = 2;
        learn.entries[0] = {20, 0, 1, -1};
        querytest::AddFixtureRecord<CAllSkillLearnFixData>(learn);
        // Sort numbers against the id order: 27 first, 20 last.
        for (std::int16_t id : {20, 21, 22, 23, 26, 27}) {
            CSkillFixData skill;
            skill.Reset();
            skill.id = id;
            // Skill 27 gets 73 and skill 20 gets 80, so ascending sort numbers run against the ids
            // and a list left in id order would fail.
            skill.displayOrder = static_cast<std::uint16_t>(100 - id);
            querytest::AddFixtureRecord<CAllSkillFixData>(skill);
        }
    }
    void Learn(std::initializer_list<std::uint32_t> slots) {
        // One bit per slot, 32 to a word: slot 12 is bit 12 of word 0. Repeated calls add to what
        // is learned.
        for (std::uint32_t s : slots) Hero().learned[s / 32] |= 1u << (s % 32);
    }
    // GetCursorData reads the row under the cursor, so the cursor is walked over the list and
    // stays on the last row. That write is why the const is cast away.
    std::vector<std::int32_t> Listed(const CUICharaStatusSkill& page) {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < page.list.count; ++i) {
            CUICharaStatusSkill& p = const_cast<CUICharaStatusSkill&>(page);
            p.list.cursor = i;
            out.push_back(p.GetCursorData()->value);
        }
        return out;
    }
};

TEST_F(CharaSkillPagesTest, ALearnedSkillIsListedOnceAndYTwiceRestoresTheSortNumberOrder) {
    Learn({0, 12, 2, 7});
    CUICharaStatusSkill page;
    page.Initialize();
    page.Open(true, true);
    page.SetInputFocus(true);
    page.SetCharacter(0);
    page.Update();
    EXPECT_EQ(Listed(page), (std::vector<std::int32_t>{27, 22, 20})) << "slots 0 and 12 both hold skill 20";
    // The page starts in sort number order, so the first Y gives the name order and the second
    // brings the start order back. The Update that sees the press sets the mode and leaves the
    // sort pending; the button is then let go, which makes the next Y a new press, and a further
    // Update follows before the list is read.
    for (std::int32_t mode : {CUICharaStatusSkill::kByName, CUICharaStatusSkill::kBySortNumber}) {
        Hold(plat::kPadY);
        page.Update();
        Hold(0);
        EXPECT_EQ(page.sortMode, mode);
        EXPECT_TRUE(page.list.sortPending);
        page.Update();
    }
    EXPECT_EQ(Listed(page), (std::vector<std::int32_t>{27, 22, 20}));
    page.Terminate();
}

TEST_F(CharaSkillPagesTest, MagicGroupsCentreTheirNamesAndLinkOnlyTiersThatExist) {
    Learn({0, 2, 6});
    CUICharaStatusMagic page;
    page.Initialize();
    page.position[0] = 296.0f;
    page.position[1] = 180.0f;
    page.SetCharacter(0);
    page.DrawMain();
    // The first group lies 128 below the page's y of 180, the others 152 apart.
    const float groupY[4] = {308.0f, 460.0f, 612.0f, 764.0f};
    struct Case {
        float offset;
        // Arrow i links tier i to tier i + 1 and needs a skill in both, learned or not: skills 26
        // and 27 give the first arrow, the lone 23 none.
        bool arrows[2];
        std::int32_t ids[3];
        bool learned[3];
    } cases[] = {
        {-4.0f, {true, true}, {20, 21, 22}, {true, false, true}}, // unlearned between learned: both arrows
        {44.0f, {false, false}, {23, -1, -1}, {false, false, false}},
        {18.0f, {true, false}, {26, 27, -1}, {true, false, false}},
        {-4.0f, {false, false}, {-1, -1, -1}, {false, false, false}}, // none: three empty names
    };
    for (std::uint32_t g = 0; g < 4; ++g) {
        // The offset goes by the number of skills in the group: -4 for three, 18 for two, 44 for
        // one. The empty group is placed like a full one.
        EXPECT_FLOAT_EQ(page.firstNameY[g], groupY[g] + cases[g].offset) << "group " << g;
        for (std::uint32_t t = 0; t < 3; ++t) {
            EXPECT_EQ(page.skillIds[g][t], cases[g].ids[t]) << "group " << g << " tier " << t;
            // Tier t of group g is slot 3 g + t, so the learned slots 0, 2 and 6 are [0][0],
            // [0][2] and [2][0].
            EXPECT_EQ(page.learned[g][t], cases[g].learned[t]) << "group " << g << " tier " << t;
        }
        for (std::uint32_t i = 0; i < 2; ++i)
            EXPECT_EQ(!page.groups[g].arrows[i].IsHidden(), cases[g].arrows[i]) << "group " << g << " arrow " << i;
    }
    page.Terminate();
}

} // namespace
} // namespace charatest
