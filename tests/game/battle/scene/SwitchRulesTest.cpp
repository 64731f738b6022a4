#include "game/battle/Battle.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/SwitchRules.h"
#include "game/data/PersonalData.h"
#include "tools/fixtures/SwitchRuleRecords.h"
#include "tests/game/battle/scene/SceneBattleTest.h"

#include <gtest/gtest.h>

namespace {

using fixtures::SwitchRule;

class SwitchRules : public SceneBattleTest {
protected:
    CArmy& Unit() {
        CArmy& army = CBattle::GetInstance()->GetArmy(40);
        army.SetKey(CUnitKey::Make(5, CUnitKey::kEnemyMonster));
        army.SetMaxHp(100);
        (void)army.SetHp(50);
        return army;
    }
};

TEST_F(SwitchRules, SlotsJoinByTheirModeAndEmptyRulesStayUndecided) {
    CArmy& unit = Unit();
    struct Case {
        std::uint8_t code0;
        std::int16_t a0;
        std::uint8_t code1;
        std::int16_t a1;
        std::uint8_t mode;
        std::int32_t expected;
    };
    // Code 10 always holds, code 3 (an ally monster) never for this enemy; code 40 is a
    // filled slot without a predicate.
    const Case cases[] = {
        {255, 0, 255, 0, 0, -1}, // both slots empty
        {10, 0, 255, 0, 0, 1},   {255, 0, 10, 0, 0, 1}, {3, 0, 255, 0, 0, 0},
        {10, 0, 3, 0, 0, 0},     {3, 0, 10, 0, 0, 0},  // all of: one false ends it
        {10, 0, 3, 0, 1, 1},     {3, 0, 3, 0, 1, 0},   // any of
        {10, 0, 3, 0, 7, 0},     {3, 0, 10, 0, 7, 1},  // another mode keeps the last answer
        {40, 0, 255, 0, 0, 0},   {40, 0, 10, 0, 0, 1}, {40, 0, 255, 0, 1, 0},
        {0, 50, 255, 0, 0, 1},   {0, 49, 255, 0, 0, 0}, // hit points at most half
        {13, 49, 255, 0, 0, 1},  {13, 50, 255, 0, 0, 0}, // above the share
        {14, 0, 255, 0, 0, 1},   {16, 1, 255, 0, 0, 0},  // no charges
        {25, 0, 255, 0, 0, 1},   {25, 1, 255, 0, 0, 0},  // flag 57 clear
        {19, 0, 255, 0, 0, 1},   {12, 3, 255, 0, 0, 0},  // no paragraph manager
        {4, 0, 255, 0, 0, 0},    {6, 0, 255, 0, 0, 1},  // no actor: every motion test fails
        // Without an actor the module flag and the linked actor are absent, which the
        // rule's flag 0 asks for; the motion tests need unit state 1 and an actor.
        {8, 0, 255, 0, 0, 1},    {8, 1, 255, 0, 0, 0},  {18, 0, 255, 0, 0, 1}, {18, 1, 255, 0, 0, 0},
        {21, 0, 255, 0, 0, 0},   {22, -1, 255, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EvaluateSwitchRule(SwitchRule(c.code0, c.a0, c.code1, c.a1, c.mode), &unit), c.expected)
            << int(c.code0) << "/" << int(c.code1) << " mode " << int(c.mode);
    }
    EXPECT_EQ(EvaluateSwitchRule(SwitchRule(10, 0, 10, 0, 0), nullptr), -1);

    unit.SetFlags(1ull << 1); // unit state 1, still without an actor
    EXPECT_EQ(EvaluateSwitchRule(SwitchRule(21, 0, 255, 0, 0), &unit), 0);
    EXPECT_EQ(EvaluateSwitchRule(SwitchRule(22, -1, 255, 0, 0), &unit), 0);
    unit.SetFlags(1ull << 57);
    EXPECT_EQ(EvaluateSwitchRule(SwitchRule(25, 1, 255, 0, 0), &unit), 1);
    unit.SetSecondFlags(1u << 1);
    EXPECT_EQ(EvaluateSwitchRule(SwitchRule(19, 1, 255, 0, 0), &unit), 1);
    unit.SetKey(CUnitKey::Make(5, CUnitKey::kAllyMonster));
    EXPECT_EQ(EvaluateSwitchRule(SwitchRule(3, 0, 10, 0, 0), &unit), 1);
}

TEST_F(SwitchRules, ModeBitsAreTheParagraphStatesBitsZeroToSix) {
    CArmy& unit = Unit();
    CParagraphManager::Create();
    CParagraphManager::GetInstance()->GetState().modeBits = (1u << 3) | (1u << 7);
    EXPECT_EQ(EvaluateSwitchRule(SwitchRule(12, 3, 255, 0, 0), &unit), 1);
    EXPECT_EQ(EvaluateSwitchRule(SwitchRule(12, 2, 255, 0, 0), &unit), 0);
    EXPECT_EQ(EvaluateSwitchRule(SwitchRule(12, 7, 255, 0, 0), &unit), 0) << "only bits 0..6 are asked";
    EXPECT_EQ(EvaluateSwitchRule(SwitchRule(12, -1, 255, 0, 0), &unit), 0);
    CParagraphManager::Destroy();
}

} // namespace
