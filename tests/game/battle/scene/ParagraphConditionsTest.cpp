/*
 * Checks how event condition trees are sized, bounded and answered, using trees built as word
 * arrays by the test writer. Evaluation writes a mask with one bit per player, so a condition that
 * holds gives 1 with one player and 3 with two. The nodes read shared managers, so the tests set
 * that state before evaluating and destroy the managers they created. The tree check is tested
 * beside evaluation because both must end a walk at an unknown code.
 */
#include "game/battle/PlayerManager.h"
#include "game/battle/scene/ParagraphConditions.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/data/RewardManager.h"
#include "game/data/UnitType.h"
#include "tests/game/battle/scene/ParagraphTestWorld.h"

#include <gtest/gtest.h>

namespace {

using fixtures::ParagraphFileWriter;
using fixtures::Words;

class ParagraphConditions : public ParagraphTestWorld {
protected:
    std::uint32_t Evaluate(const Words& tree) {
        // Starting from 0xFF makes a mask that was never written show up as 255 instead of passing
        // for an answer.
        std::uint32_t mask = 0xFF;
        (void)EvaluateEventCondition(tree.data(), &mask);
        return mask;
    }
    ParagraphFileWriter w;
};

TEST(ParagraphFormat, TheReaderAndTheWritersTablesAgreeOnEverySize) {
    // The two tables are compared code by code over the whole range; the rows below pin sizes by
    // hand, so a mistake shared by both tables is caught there.
    for (std::int32_t code = -2; code <= 10010; ++code) {
        ASSERT_EQ(GetConditionNodeWords(code), ParagraphFileWriter::NodeWords(code)) << code;
        ASSERT_EQ(GetEventCommandBytes(code), ParagraphFileWriter::CommandBytes(code)) << code;
    }
    // These two group codes lie beyond the loop's range. Their four words are the header: code,
    // negation, child count and the words the children take.
    for (std::int32_t code : {99998, 99999}) EXPECT_EQ(GetConditionNodeWords(code), 4u);
    struct {
        std::int32_t code;
        std::uint32_t nodeWords, commandBytes;
    } rows[] = {{240, 8, 16}, {10003, 5, 0}, {500, 2, 40}, {10000, 0, 4}, {145, 0, 12}, {2020, 0, 16},
                {35, 0, 0},   {1735, 0, 24}, {900, 2, 8},  {0, 4, 8},     {99997, 0, 0}};
    for (const auto& r : rows) {
        EXPECT_EQ(GetConditionNodeWords(r.code), r.nodeWords) << r.code;
        EXPECT_EQ(GetEventCommandBytes(r.code), r.commandBytes) << r.code;
    }
}

TEST_F(ParagraphConditions, OnePlayerTableOfNodes) {
    CParagraphState& state = manager().GetState();
    state.counters[3].value = 7;
    // One frame short of two seconds: 119 / 60 truncates to 1.
    state.timers[0].value = 119;
    state.SetRan(7, true);
    state.valueTable[511] = 2;
    state.switchBits = 1u << 31;
    // Code 35 has a node size of 0, so a walk cannot step over it to the next child and has to
    // leave the whole group.
    const Words unknown{35, 0, 0, 0};
    struct {
        const char* what;
        Words tree;
        std::uint32_t mask;
    } rows[] = {
        {"empty all-of holds", ParagraphFileWriter::AllOf({}), 1},
        {"empty any-of fails", ParagraphFileWriter::AnyOf({}), 0},
        {"negated empty all-of", ParagraphFileWriter::AllOf({}, true), 0},
        {"negated empty any-of", ParagraphFileWriter::AnyOf({}, true), 1},
        {"always", w.Node(40, {}), 1},
        {"counter == 7", w.Node(20, {3, 7, 2}), 1},
        {"counter < 8", w.Node(20, {3, 8, 0}), 1},
        {"counter op 5 never", w.Node(20, {3, 7, 5}), 0},
        {"counter 16 never", w.Node(20, {16, 0, 3}), 0},
        {"negated counter 16 holds", w.Node(20, {16, 0, 3}, true), 1},
        {"timer at 119 frames is 1 second", w.Node(10, {0, 0, 1, 2}), 1},
        {"timer at 119 frames is not 2 seconds", w.Node(10, {0, 0, 2, 2}), 0},
        {"run bit 7 set", w.Node(0, {7, 1}), 1},
        {"run bit 300 counts as clear", w.Node(0, {300, 0}), 1},
        {"switch 31", w.Node(30, {31, 1}), 1},
        {"switch 32 never", w.Node(30, {32, 0}), 0},
        {"value 511", w.Node(800, {511, 2}), 1},
        {"value 512 never", w.Node(800, {512, 0}), 0},
        {"no battle: no unit holds a state", w.Node(170, {11, 5}), 0},
        {"unknown code ends its any-of, the next node reads right",
         ParagraphFileWriter::AnyOf({ParagraphFileWriter::AnyOf({unknown, w.Node(40, {})}), w.Node(40, {})}), 1},
        {"unknown code alone in an all-of", ParagraphFileWriter::AllOf({unknown, w.Node(40, {})}), 0},
    };
    // Checked after all rows are built, so a node the writer could not build stops the test before
    // any tree is evaluated.
    ASSERT_TRUE(w.IsValid());
    for (const auto& r : rows) EXPECT_EQ(Evaluate(r.tree), r.mask) << r.what;
    // A code that names no node neither answers nor moves on.
    std::uint32_t mask = 0xFF;
    // Getting the same pointer back tells the caller that nothing was consumed.
    EXPECT_EQ(EvaluateEventCondition(unknown.data(), &mask), unknown.data());
    EXPECT_EQ(mask, 0xFFu);
    mask = 0;
    EXPECT_EQ(EvaluateEventCondition(nullptr, &mask), nullptr);
    // A null tree holds for both players, whatever the mask was before and however many players
    // there are.
    EXPECT_EQ(mask, 3u);
}

TEST_F(ParagraphConditions, RewardFlagsAreTheRewardManagersFlagsZeroToThirtyOne) {
    // Another test may have left a manager in place, so only one created here is destroyed at the
    // end.
    const bool created = CRewardManager::GetInstance() == nullptr;
    if (created) CRewardManager::Create();
    CRewardManager& rewards = *CRewardManager::GetInstance();
    rewards.Reset();
    EXPECT_EQ(Evaluate(w.Node(400, {3, 0})), 1u);
    EXPECT_EQ(Evaluate(w.Node(400, {3, 1})), 0u);
    rewards.SetFlag(3, 1);
    rewards.SetFlag(32, 1); // past the flags: ignored
    EXPECT_EQ(rewards.GetFlag(32), 0);
    EXPECT_EQ(Evaluate(w.Node(400, {3, 1})), 1u);
    EXPECT_EQ(Evaluate(w.Node(400, {3, 0})), 0u);
    // An index out of range fails even when asked for 0, unlike run bit 300 above, which counts as
    // clear.
    EXPECT_EQ(Evaluate(w.Node(400, {32, 0})), 0u) << "no flag 32";
    EXPECT_EQ(Evaluate(w.Node(400, {-1, 0})), 0u);
    if (created) CRewardManager::Destroy();
}

TEST_F(ParagraphConditions, TwoPlayersGiveOnlyThreeOrZeroWhenNegated) {
    CPlayerManager::Create();
    CPlayerManager::GetInstance()->SetPlayer(1, 1, 0);
    ASSERT_EQ(CPlayerManager::GetInstance()->GetPlayerCount(), 2u);
    EXPECT_EQ(Evaluate(w.Node(40, {})), 3u);
    EXPECT_EQ(Evaluate(w.Node(40, {}, true)), 0u);
    // Counter 16 does not exist, so the node fails for both players and its negation sets both
    // bits.
    EXPECT_EQ(Evaluate(w.Node(20, {16, 0, 0}, true)), 3u);
    EXPECT_EQ(Evaluate(ParagraphFileWriter::AnyOf({}, true)), 3u);
    CPlayerManager::Destroy();
}

TEST_F(ParagraphConditions, MarkerNodesRaiseTheManagersFlags) {
    // Cleared first, so finding the flags set afterwards shows that evaluating the nodes raised
    // them.
    manager().SetFlag(CParagraphManager::kMarker70 | CParagraphManager::kMarker80, false);
    EXPECT_EQ(Evaluate(ParagraphFileWriter::AllOf({w.Node(70, {}), w.Node(80, {})})), 1u);
    EXPECT_TRUE(manager().TestFlag(CParagraphManager::kMarker70));
    EXPECT_TRUE(manager().TestFlag(CParagraphManager::kMarker80));
}

TEST_F(ParagraphConditions, UnitOperandsAcceptThePartyAndSlotsTenToSixtyThree) {
    CUnitTypeManager::Create();
    // Player 0 controls party slot 2, which is what operand 9999 resolves to in the rows below.
    CUnitTypeManager::GetInstance()->SetControlledPartySlot(0, 2);
    struct {
        std::uint32_t operand, slot;
    } rows[] = {{0, 0}, {3, 3}, {4, 536}, {5, 536}, {9, 536}, {10, 10}, {63, 63}, {64, 536},
                {70, 536}, {9999, 2}, {9990, 536}, {9991, 536}, {0xFFFFFFFFu, 536}};
    for (const auto& r : rows) EXPECT_EQ(ResolveUnitOperand(r.operand), r.slot) << r.operand;
    CUnitTypeManager::Destroy();
    EXPECT_EQ(ResolveUnitOperand(9999), 536u) << "no controlled party slot without the manager";
}

TEST(ParagraphCompare, OperatorsAreSignedAndOthersNeverHold) {
    EXPECT_TRUE(CompareEventValue(-1, 0, 0));
    EXPECT_TRUE(CompareEventValue(0, 0, 1));
    EXPECT_TRUE(CompareEventValue(5, 5, 2));
    EXPECT_TRUE(CompareEventValue(5, -5, 3));
    // Compared as unsigned, -5 would be a huge number and this would hold.
    EXPECT_FALSE(CompareEventValue(-5, 5, 4));
    EXPECT_FALSE(CompareEventValue(0, 0, 5));
    EXPECT_FALSE(CompareEventValue(0, 0, -1));
}

TEST(ParagraphTreeCheck, TreesOutsideTheirGroupOrTooDeepAreRefused) {
    ParagraphFileWriter w;
    const auto check = [](const Words& tree) { return CheckConditionTree(tree.data(), static_cast<std::uint32_t>(tree.size()), 0); };
    Words deep = w.Node(40, {});
    // Each pass wraps the tree in one more group, so the leaf ends up inside exactly
    // kMaxConditionDepth groups and one more wrap goes over the limit.
    for (std::uint32_t d = 0; d < kMaxConditionDepth; ++d) deep = ParagraphFileWriter::AllOf({deep});
    EXPECT_TRUE(check(deep)) << "32 groups deep";
    EXPECT_FALSE(check(ParagraphFileWriter::AllOf({deep}))) << "33 groups deep";
    Words overrun = ParagraphFileWriter::AllOf({w.Node(40, {})});
    // The words for a second child do exist in the array, but the group's size word still covers
    // only the first, so the group's own bound must refuse it.
    overrun[2] = 2; // a second child past the group's words
    overrun.push_back(40);
    overrun.push_back(0);
    EXPECT_FALSE(check(overrun));
    Words tooBig = ParagraphFileWriter::AllOf({w.Node(40, {})});
    // Here the group claims 1000 words, far more than the array holds.
    tooBig[3] = 1000;
    EXPECT_FALSE(check(tooBig));
    Words cut = w.Node(240, {0, 0, 0, 1, 1, 0});
    // Node 240 takes 8 words, two of header and six operands; one word fewer must be refused.
    cut.pop_back();
    EXPECT_FALSE(check(cut));
    // An unknown child ends the walk, as evaluation does, even with 2^31 children.
    Words many{99999, 0, 0x7FFFFFFF, 4, 35, 0, 0, 0};
    EXPECT_TRUE(check(many));
    std::uint32_t mask = 0xFF;
    // The end comes from the group's size word, 4 header words + 4 = 8, so evaluation lands past
    // the tree without counting through the children.
    EXPECT_EQ(EvaluateEventCondition(many.data(), &mask), many.data() + many.size());
    EXPECT_EQ(mask, 0u);
}

} // namespace
