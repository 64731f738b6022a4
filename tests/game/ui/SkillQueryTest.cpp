// Skill panel rows of a battle unit: learned cells, row levels with and without cost
// checks (MP at and below the cost), reductions and the fill rate.
#include "game/battle/Battle.h"
#include "game/data/CharacterRecord.h"
#include "game/data/SkillFixData.h"
#include "game/ui/query/SkillQueries.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/QueryFixture.h"

namespace querytest {

class SkillQueryTest : public QueryFixture {
protected:
    static constexpr std::uint32_t kUnit = 3;
    void SetUp() override {
        QueryFixture::SetUp();
        CFamilyData family;
        family.Reset();
        family.id = 0;
        family.jobRow = 2;
        family.weaponIds[0] = 1; // weapon 1 is of category 2: tree column 2
        AddFixtureRecord<CAllFamilyData>(family);
        CSkillSystemFixData panel;
        panel.Reset();
        panel.row = 2;
        panel.column = 2;
        for (std::int32_t i = 0; i < 12; ++i) panel.entries[i].skillId = static_cast<std::int16_t>(20 + i);
        panel.rowBytes[1] = 2;    // a charged row
        panel.pairBytes[2] = 40;  // row 1, k 0
        AddFixtureRecord<CAllSkillSystemFixData>(panel);
        for (std::int16_t id = 20; id < 32; ++id) {
            CSkillFixData skill;
            skill.Reset();
            skill.id = id;
            skill.kind = 0;
            skill.mpCostOrAmount = static_cast<std::uint16_t>(id == 21 ? 30 : id == 22 ? 50 : 5);
            AddFixtureRecord<CAllSkillFixData>(skill);
        }
        block->characters[0].Reset(0);
        block->characters[0].joined = 1;
        battle = std::make_unique<CBattle>();
        CArmy& army = battle->GetArmy(kUnit);
        army.SetKey(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0));
        army.SetFlags(1);
        army.SetMaxMp(999);
        CBattle::SetInstance(battle.get());
    }
    void TearDown() override {
        CBattle::SetInstance(nullptr);
        battle.reset();
        CAllSkillSystemFixData::Destroy();
        CAllSkillFixData::Destroy();
        QueryFixture::TearDown();
    }
    void Learn(std::initializer_list<std::uint32_t> cells) {
        for (std::uint32_t cell : cells) block->characters[0].learned[0] |= 1u << cell;
    }
    std::unique_ptr<CBattle> battle;
};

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

TEST_F(SkillQueryTest, CostsReductionsAndRowBytes) {
    // Skill 21 costs 30; a reduction of 40 makes it free.
    EXPECT_TRUE(CanPayPanelSkill(21, 0, 40, kUnit));
    EXPECT_FALSE(CanPayPanelSkill(21, 29, 0, kUnit));
    EXPECT_TRUE(CanPayPanelSkill(21, 30, 0, kUnit));
    EXPECT_FALSE(CanPayPanelSkill(250, 999, 0, kUnit));
    EXPECT_TRUE(IsSkillPanelRowCharged(kUnit, 1));
    EXPECT_FALSE(IsSkillPanelRowCharged(kUnit, 0));
    EXPECT_EQ(GetSkillPanelRowType(kUnit, 1), 2);
    const std::uint32_t step = GetBaseFrameStep();
    SetFrameStep(2); // 30 updates per second
    EXPECT_EQ(GetPanelRowFillRate(kUnit, 1, 0), 0.05f);
    SetFrameStep(step);
    EXPECT_EQ(GetPanelRowFillRate(kUnit, 0, 0), 0.0f);
    CBattle::SetInstance(nullptr);
    EXPECT_EQ(GetSkillPanelRowType(kUnit, 1), -1) << "no battle world";
}

} // namespace querytest
