#include "game/action/actions/MotionNodeReaders.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/effect/EffectModules.h"
#include "game/action/input/PlayerCommandState.h"
#include "game/data/AutoAttackFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "source/system/Random.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/MotionNodeFrameFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr std::uint64_t AssistPress(std::uint32_t n) { return std::uint64_t{1} << n; }
constexpr std::uint32_t kAssistPlayer = 3;

class AssistWorld : public IActionWorld {
public:
    bool IsCombatScenario() const override { return combat; }
    // The player's unit slot is its actor's index; army slot 10 holds another actor,
    // so an assist that read the slot as an army's would lose the player.
    bool GetPlayerUnitSlot(std::uint32_t player, std::uint32_t* slot) const override {
        *slot = kAssistPlayer;
        return player == 0;
    }
    std::int32_t GetArmyActorId(std::uint32_t slot) const override { return slot == 10 ? 7 : -1; }
    std::uint32_t GetTargetCandidates(std::uint32_t* slots, std::uint32_t max) const override {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < 2 && n < max; ++i) slots[n++] = 20 + i;
        return n;
    }
    bool GetAssistTarget(std::uint32_t slot, SAssistTarget* t) const override {
        if (slot < 20 || slot > 21) return false;
        t->active = true;
        t->hp = 10.0f;
        t->area = 1;
        t->position = slot == 20 ? Vector4{0.0f, 0.0f, 300.0f, 1.0f} : Vector4{0.0f, 0.0f, 900.0f, 1.0f};
        t->areaState = slot == farAreaState1 ? 1 : 0;
        return true;
    }
    // The player's actor is army slot 14; the pick is asked by the army slot.
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actor) const override { return actor == kAssistPlayer ? 14 : 536; }
    bool PickNavPointFacingUnit(std::uint32_t slot, float, Vector4* point, float* yaw, std::uint8_t*) const override {
        if (!navPoint || slot != 14) return false;
        *point = {100.0f, 0.0f, 100.0f, 1.0f};
        *yaw = -2.0f;
        return true;
    }
    // The probe keeps the heading it is given, so the test sees what reached it.
    float ProbeHeading(const Vector4&, const Vector4&, float value, bool) const override { return value; }
    bool IsSkillLearnedByActor(std::int32_t, std::uint32_t) const override { return true; }
    bool combat = true;
    bool navPoint = false;
    std::uint32_t farAreaState1 = 21;
};

SAssistNode g_assistNode;
bool AssistNodeOf(const SAssistUnit&, SAssistNode* node) {
    *node = g_assistNode;
    return g_assistNode.nodeId >= 0;
}

class PlayerCommandStateTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        InitActionSystem();
        SetActionWorld(&m_world);
        SetAssistNodeReader(&AssistNodeOf);
        GameParameterBlocks::Create();
        std::int32_t* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(62));
        // Distances, angles (degrees) and windows of the assist.
        const std::int32_t words[][2] = {{3, 2000}, {6, 30}, {9, 10}, {11, 50}, {13, 50}, {14, 20}, {15, 60},
                                         {16, 30}, {17, 60}, {20, 30}, {22, 10}, {23, 10}, {27, 10}, {28, 10},
                                         {29, 15}, {31, 180}, {32, 180}, {33, 180}, {34, 180}};
        for (const auto& w : words) block[w[0]] = w[1];
        m_game = std::make_unique<CGameSaveData>();
        m_game->options.SetFlagOption(24, 1);
        SetCurrentGameData(m_game.get());
        CAllAutoAttackData::Create();
        CAllHoldAttackData::Create();
        g_assistNode = SAssistNode{};
        m_player = MakeUnit(12, kAssistPlayer);
        m_state = &GetActionSystem()->m_commandState;
        m_state->Reset();
        SetRandomState(12345);
    }
    void TearDown() override {
        CAllAutoAttackData::Destroy();
        CAllHoldAttackData::Destroy();
        SetCurrentGameData(nullptr);
        GameParameterBlocks::Destroy();
        SetAssistNodeReader(nullptr);
        SetActionWorld(nullptr);
        ActionSystemTest::TearDown();
    }
    // Rows of motion set 1: command c with condition code 1 (always true).
    static void SetRows(std::initializer_list<CAutoAttackData> rows) {
        fixtures::Bytes all;
        for (const CAutoAttackData& r : rows) fixtures::Append(all, fixtures::WriteRecord(r));
        ASSERT_TRUE(fixtures::ReadInto(*CAllAutoAttackData::GetInstance(), all));
    }
    static CAutoAttackData Row(std::uint16_t command, std::uint8_t chance = 100, std::uint8_t recast = 0,
                               std::int16_t skill = 250) {
        CAutoAttackData r;
        r.Reset();
        r.id = command;
        r.skillId = skill;
        r.conditionKinds[0] = 1;
        r.weightAllHold = 10;
        r.latchPercent = chance;
        r.byte26 = recast;
        r.timeHundredths = 150;
        for (std::int8_t& f : r.followUps) f = -1;
        return r;
    }
    // A node offering one branch to the command on button 0 (pressed kind).
    static void OfferBranch(std::int32_t node, std::int32_t command, std::uint8_t kind = 0, std::uint8_t button = 0) {
        g_assistNode = SAssistNode{};
        g_assistNode.nodeId = node;
        g_assistNode.branchCount = 1;
        g_assistNode.branches[0].branchId = 1;
        g_assistNode.branches[0].kind = kind;
        g_assistNode.branches[0].buttons[0] = button;
        g_assistNode.branches[0].buttonKinds[0] = 0;
        g_assistNode.branches[0].targetCommand = command;
    }
    std::uint64_t Press(std::uint64_t word) {
        SAssistUnit unit;
        unit.actorIndex = kAssistPlayer;
        unit.motionSet = 1;
        return m_state->ProcessButtons(word, unit);
    }

    AssistWorld m_world;
    std::unique_ptr<CGameSaveData> m_game;
    CVeskDataBase* m_player = nullptr;
    CVeskPlayerCommandState* m_state = nullptr;
};

TEST_F(PlayerCommandStateTest, GatesPassTheButtonsThrough) {
    SetRows({Row(5)});
    OfferBranch(7, 5);
    const std::uint64_t word = AssistPress(0) | AssistPress(31);
    m_game->options.SetFlagOption(24, 0);
    EXPECT_EQ(Press(word), word);
    EXPECT_EQ(m_state->m_target, 536u);
    m_game->options.SetFlagOption(24, 1);
    m_world.combat = false;
    EXPECT_EQ(Press(word), word);
    m_world.combat = true;
    EXPECT_EQ(Press(word | AssistPress(35)), word | AssistPress(35)); // bypass bit
}

TEST_F(PlayerCommandStateTest, APressIssuesTheOfferedCommandAndKeepsATarget) {
    SetRows({Row(5)});
    OfferBranch(7, 5);
    EXPECT_EQ(Press(AssistPress(0)), AssistPress(0) | AssistPress(31));
    EXPECT_EQ(m_state->m_issuedNode, 7);
    EXPECT_EQ(m_state->m_lastCommand, 5);
    EXPECT_TRUE(m_state->m_commandCooldown.IsActive());
    EXPECT_FLOAT_EQ(m_state->m_commandCooldown.duration, 1.5f);
    // Candidate 21 stands in an area of state 1: it wins at three times the distance.
    EXPECT_EQ(m_state->m_target, 21u);
    m_world.farAreaState1 = 99;
    m_state->m_target = 536;
    Press(AssistPress(1));
    EXPECT_EQ(m_state->m_target, 20u);
    EXPECT_TRUE(m_state->IsAssistFacingActive(kAssistPlayer));
    EXPECT_FLOAT_EQ(m_state->GetAssistFacing(kAssistPlayer, 1.0f), 0.0f); // the target stands ahead on +z
}

TEST_F(PlayerCommandStateTest, AKindTwoBranchOffersNothing) {
    SetRows({Row(5)});
    OfferBranch(7, 5, 2);
    EXPECT_EQ(Press(AssistPress(0)), 0u);
    EXPECT_EQ(m_state->m_issuedNode, -1);
    EXPECT_TRUE(m_state->m_repeatArmed);
}

TEST_F(PlayerCommandStateTest, AFailedContinueChanceClosesTheNodeUntilItChanges) {
    SetRows({Row(5, 0)});
    OfferBranch(7, 5);
    EXPECT_EQ(Press(AssistPress(0)), 0u);
    EXPECT_TRUE(m_state->m_nodeClosed);
    SetRows({Row(5, 100)});
    EXPECT_EQ(Press(AssistPress(0)), 0u); // still closed (and the same branch was issued)
    m_state->Update(); // the player's node is another one now
    EXPECT_FALSE(m_state->m_nodeClosed);
    EXPECT_EQ(m_state->m_issuedNode, -1);
    EXPECT_NE(Press(AssistPress(0)), 0u);
}

TEST_F(PlayerCommandStateTest, RecastAndSkillLockRefuseTheCommandAgain) {
    SetRows({Row(5, 100, 2), Row(41, 100, 0, 10)});
    OfferBranch(7, 5);
    ASSERT_NE(Press(AssistPress(0)), 0u);
    EXPECT_EQ(m_state->m_recast[0].command, 5);
    OfferBranch(8, 5); // another node, the same command: its recast runs
    EXPECT_EQ(Press(AssistPress(0)), 0u);
    // Skill commands 40..54 need the second button and lock further skills.
    OfferBranch(9, 41);
    g_assistNode.branches[0].targetSkill = 10;
    EXPECT_EQ(Press(AssistPress(0)), 0u);
    ASSERT_NE(Press(AssistPress(1)), 0u);
    EXPECT_TRUE(m_state->m_skillLock.IsActive());
    OfferBranch(10, 41);
    g_assistNode.branches[0].targetSkill = 10;
    EXPECT_EQ(Press(AssistPress(1)), 0u);
}

TEST_F(PlayerCommandStateTest, AHoldFiresOncePerHoldWindow) {
    const std::uint64_t held = AssistPress(31); // button 0 held, not pressed this frame
    Press(held);
    ASSERT_TRUE(m_state->m_holdTimers[0].IsActive());
    m_state->m_holdTimers[0].entry.elapsedSeconds = 1.0f; // past the 0.3 s hold
    Press(held);
    EXPECT_TRUE(m_state->m_holdTimers[2].IsActive()); // fired: the shared window runs
    EXPECT_TRUE(m_state->m_pressWindow.IsActive());
    m_state->m_pressWindow.entry.elapsedSeconds = 0.25f;
    Press(held);
    EXPECT_FLOAT_EQ(m_state->m_pressWindow.Elapsed(), 0.25f); // not accepted again
}

TEST_F(PlayerCommandStateTest, TurningTowardsTheNearestSetsAForcedFacingOnce) {
    m_world.navPoint = true;
    EXPECT_EQ(Press(AssistPress(0)), AssistPress(9) | AssistPress(40));
    EXPECT_TRUE(m_state->IsAssistFacingActive(kAssistPlayer));
    // The probe is handed the picked point's own heading.
    EXPECT_FLOAT_EQ(m_state->GetAssistFacing(kAssistPlayer, 2.0f), -2.0f);
    EXPECT_FALSE(m_state->m_forcedFacingPending);
}

TEST_F(PlayerCommandStateTest, WithoutAPointFacingThePlayerAPressDoesNotTurn) {
    EXPECT_EQ(Press(AssistPress(0)) & (AssistPress(9) | AssistPress(40)), 0u);
    EXPECT_FALSE(m_state->m_forcedFacingPending);
}

// A field as the battle answers it: the player manager names the player's unit by its
// actor index (3), which is not its army slot (14); army slot 3 holds nobody. The
// enemies' list and their state come from the armies themselves.
class ArmyFieldWorld : public IActionWorld {
public:
    bool IsCombatScenario() const override { return true; }
    bool GetPlayerUnitSlot(std::uint32_t player, std::uint32_t* slot) const override {
        *slot = kAssistPlayer;
        return player == 0;
    }
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actor) const override { return actor == kAssistPlayer ? 14 : 536; }
    std::int32_t GetSideOfUnit(std::uint32_t actor) const override { return actor == kAssistPlayer ? 0 : 2; }
    std::int32_t GetArmySide(std::uint32_t slot) const override {
        return slot == 14 || slot == 13 ? 0 : slot == 10 || slot == 11 ? 1 : 2;
    }
    // Slot 10 fell and gave its actor back; 11 is the enemy leader, 13 the ally.
    std::int32_t GetArmyActorId(std::uint32_t slot) const override {
        return slot == 14 ? 3 : slot == 11 ? 8 : slot == 13 ? 9 : -1;
    }
    bool GetSideRecord(std::uint32_t side, std::uint32_t* id, std::uint32_t* hostile) const override {
        *id = side;
        *hostile = side == 0 ? 2u : 1u;
        return side <= 1;
    }
    bool GetArmyFlags(std::uint32_t, std::uint64_t* flags) const override {
        *flags = 1;
        return true;
    }
    std::int32_t GetHpByActorIndex(std::uint32_t) const override { return 10; }
    std::int32_t GetArmyAreaIndex(std::uint32_t) const override { return 1; }
};

TEST_F(PlayerCommandStateTest, APressTakesTheEnemyOnTheFieldAsItsTarget) {
    ArmyFieldWorld field;
    SetActionWorld(&field);
    CVeskDataBase* leader = MakeUnit(12, 8);
    CVeskDataBase* ally = MakeUnit(12, 9);
    leader->GetPositionModule()->SetPosition(Vector4{300.0f, 0.0f, 300.0f, 1.0f});
    ally->GetPositionModule()->SetPosition(Vector4{0.0f, 0.0f, 100.0f, 1.0f});
    std::uint32_t slots[8];
    ASSERT_EQ(field.GetTargetCandidates(slots, 8), 1u);
    EXPECT_EQ(slots[0], 11u);
    // No attack is on its way to the player: the press is no turn, it takes the target.
    EXPECT_EQ(Press(AssistPress(0)) & (AssistPress(9) | AssistPress(40)), 0u);
    EXPECT_EQ(m_state->m_target, 11u);
    // The enemy leader stands 45 degrees to the right of the player's facing (+z).
    EXPECT_NEAR(m_state->GetAssistFacing(kAssistPlayer, 6.2831855f), 0.7853982f, 1e-5f);
    SetActionWorld(&m_world);
}

// The running node of a real controller: its links are the branches, their targets'
// special slots the commands, its kind-46 timed events the cancel windows.
class PlayerCommandNodeTest : public PlayerCommandStateTest {
protected:
    void SetUp() override {
        PlayerCommandStateTest::SetUp();
        SetAssistNodeReader(&ReadMotionNodeAssist);
        m_controller = dynamic_cast<CVeskModuleActionMotNode*>(m_player->GetActionModule());
        ASSERT_NE(m_controller, nullptr);
    }
    void Load(const fixtures::MotionCartridgeWriter& writer) {
        ASSERT_TRUE(LoadMotionNodes(*m_controller, m_set, m_bytes, writer));
    }
    SAssistUnit Unit() const {
        SAssistUnit unit;
        unit.action = m_controller;
        unit.actorIndex = kAssistPlayer;
        unit.motionSet = 1;
        return unit;
    }

    CVeskModuleActionMotNode* m_controller = nullptr;
    CVeskMotionCartridgeData m_set;
    fixtures::Bytes m_bytes;
};

TEST_F(PlayerCommandNodeTest, TheRunningNodesLinksAreTheBranches) {
    fixtures::MotionCartridgeWriter w;
    const std::size_t idle = w.AddNode({.motionNumber = 3, .specialSlot = 2});
    w.AddNode({.motionNumber = 10, .skillId = 12, .specialSlot = 5});
    w.AddNode({.motionNumber = 11});
    w.AddLink(idle, {.conditions = {116, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, .inputA = 0, .testA = 1, .testB = -1,
                     .target = 10, .windowStart = 4, .windowEnd = 9});
    w.AddLink(idle, {.kind = 2, .target = 11, .blendKind = 1});
    w.AddLinkReference(idle, 0);
    w.AddItem3(idle, NodeEvent(6, 46, 3));
    w.AddItem3(idle, NodeEvent(1, 45, 3));
    Load(w);
    EnterMotionNode(*m_controller, 3, 7.0f, 0.5f);
    SAssistNode node;
    ASSERT_TRUE(ReadMotionNodeAssist(Unit(), &node));
    EXPECT_EQ(node.nodeId, 3);
    EXPECT_EQ(node.command, 2);
    EXPECT_FLOAT_EQ(node.step, 0.5f);
    ASSERT_EQ(node.branchCount, 3u);
    const SAssistBranch& first = node.branches[0];
    EXPECT_EQ(first.branchId, 0);
    EXPECT_EQ(first.targetCommand, 5);
    EXPECT_EQ(first.targetSkill, 12);
    EXPECT_EQ(first.buttons[0], 0);
    EXPECT_EQ(first.buttonKinds[0], 1);
    EXPECT_EQ(first.buttonKinds[1], 0xFF);
    EXPECT_EQ(first.windowStart, 4);
    EXPECT_EQ(first.windowLength, 9);
    EXPECT_EQ(first.events[0], 116);
    // A target without a special slot has no command, a node without a skill none.
    EXPECT_EQ(node.branches[1].targetCommand, -1);
    EXPECT_EQ(node.branches[1].targetSkill, 250);
    EXPECT_EQ(node.branches[1].timingKind, 2);
    EXPECT_EQ(node.branches[1].kind, 1);
    EXPECT_EQ(node.branches[2].branchId, 0); // the same link named twice
    ASSERT_EQ(node.cancelCount, 1u);
    EXPECT_EQ(node.cancelWindows[0][0], 6);
    EXPECT_EQ(node.cancelWindows[0][1], 3);
    // No node set or no controller: no node data.
    SAssistUnit none = Unit();
    none.action = nullptr;
    EXPECT_FALSE(ReadMotionNodeAssist(none, &node));
    m_controller->SetNodeSet(nullptr);
    EXPECT_FALSE(ReadMotionNodeAssist(Unit(), &node));
}

TEST_F(PlayerCommandNodeTest, TheRunningNodesEffectEventsReachTheEventReader) {
    fixtures::MotionCartridgeWriter w;
    const std::size_t idle = w.AddNode({.motionNumber = 3});
    const std::size_t swing = w.AddNode({.motionNumber = 10});
    fixtures::Bytes event(64, 0);
    event[14] = 41;
    w.AddEffectEvent(idle, event);
    event[14] = 42;
    w.AddEffectEvent(swing, event);
    event[14] = 43;
    w.AddEffectEvent(swing, event);
    Load(w);
    EnterMotionNode(*m_controller, 10, 7.0f, 0.5f);
    SEffectEventList list;
    ASSERT_TRUE(ReadMotionNodeEffectEvents(m_controller, &list));
    EXPECT_EQ(list.nodeId, 10);
    EXPECT_FLOAT_EQ(list.step, 0.5f);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.Event(0)[14], 42);
    EXPECT_EQ(list.Event(1)[14], 43);
    EXPECT_EQ(list.Event(2), nullptr);
    m_controller->SetNodeSet(nullptr);
    EXPECT_FALSE(ReadMotionNodeEffectEvents(m_controller, &list));
}

TEST_F(PlayerCommandNodeTest, APressIssuesTheCommandOfTheRunningNodesLink) {
    SetRows({Row(5)});
    fixtures::MotionCartridgeWriter w;
    const std::size_t idle = w.AddNode({.motionNumber = 0, .specialSlot = 0});
    w.AddNode({.motionNumber = 10, .specialSlot = 5});
    w.AddLink(idle, {.target = 20});
    w.AddLink(idle, {.inputA = 1, .testA = 1, .testB = -1, .target = 10});
    Load(w);
    EnterMotionNode(*m_controller, 0, 2.0f, 1.0f);
    EXPECT_EQ(m_state->ProcessButtons(AssistPress(0), Unit()), AssistPress(1) | AssistPress(32));
    EXPECT_EQ(m_state->m_issuedNode, 0);
    EXPECT_EQ(m_state->m_issuedBranch, 1);
    EXPECT_EQ(m_state->m_lastCommand, 5);
}

} // namespace
