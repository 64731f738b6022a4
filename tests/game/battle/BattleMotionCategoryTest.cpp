// The motion category the battle world gives a unit key: a family member's from its
// family, for a fight or for a scenario that is none.
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/UnitTypes.h"
#include "game/data/CharacterFixData.h"
#include "tests/game/battle/BattleWorldFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

namespace {

using BattleMotionCategoryTest = BattleWorldTest;

TEST_F(BattleMotionCategoryTest, AFamilyMemberTakesItsFamilysCategoryForTheScenario) {
    CAllFamilyData::Create();
    CFamilyData own, tables;
    own.Reset();
    own.id = 4;
    own.battleMotionCategory = 3;
    own.sceneMotionCategory = 7;
    tables.Reset(); // both left to the motion-definition tables
    tables.id = 5;
    fixtures::Bytes records = fixtures::WriteRecord(own);
    fixtures::Append(records, fixtures::WriteRecord(tables));
    ASSERT_TRUE(fixtures::ReadInto(*CAllFamilyData::GetInstance(), records));
    const CBattleActionWorld& world = m_world;
    const CUnitKey member = CUnitKey::Make(4, CUnitKey::kFamilyMember, 0);
    CBattleEnv::SetInstance(nullptr);
    EXPECT_EQ(world.GetMotionCategory(member), 3); // no battle environment: a fight's
    CBattleEnv::SetInstance(&m_env);
    CBattleEnv::GetInstance()->SetScenarioSetupWord(1);
    EXPECT_EQ(world.GetMotionCategory(member), 3);
    CBattleEnv::GetInstance()->SetScenarioSetupWord(0);
    EXPECT_EQ(world.GetMotionCategory(member), 7);
    EXPECT_EQ(world.GetMotionCategory(CUnitKey::Make(5, CUnitKey::kFamilyMember)), -1);
    EXPECT_EQ(world.GetMotionCategory(CUnitKey::Make(6, CUnitKey::kFamilyMember)), -1); // no family
    EXPECT_EQ(world.GetMotionCategory(CUnitKey::Make(4, CUnitKey::kEnemyMonster)), -1);
    CAllFamilyData::Destroy();
}

// A unit type on the field whose category is its own, as a monster's record or the
// motion-definition tables give it.
class CategoryUnitType final : public CBattleUnitType {
public:
    CategoryUnitType(CUnitKey key, std::int32_t category) : m_category(category) { m_key = key; }
    std::int32_t GetMotionCategory() const override { return m_category; }

private:
    std::int32_t m_category;
};

TEST_F(BattleMotionCategoryTest, AUnitOnTheFieldAnswersItsUnitTypesCategory) {
    CUnitTypeManager::Create();
    // A monster, and a family member whose family leaves its category to the tables.
    CategoryUnitType monster(CUnitKey::Make(1, CUnitKey::kEnemyMonster), 12);
    CategoryUnitType member(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0), 1);
    CUnitTypeManager::GetInstance()->Add(&monster);
    CUnitTypeManager::GetInstance()->Add(&member);
    const CBattleActionWorld& world = m_world;
    EXPECT_EQ(world.GetMotionCategory(CUnitKey::Make(1, CUnitKey::kEnemyMonster)), 12);
    EXPECT_EQ(world.GetMotionCategory(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0)), 1);
    EXPECT_EQ(world.GetMotionCategory(CUnitKey::Make(2, CUnitKey::kEnemyMonster)), -1); // not on the field
    CUnitTypeManager::Destroy();
}

} // namespace
