#include "game/battle/ai/actions/AlgActionTables.h"
#include "game/battle/ai/behaviour/AlgThinker.h"
#include "game/battle/BattleServices.h"
#include "game/data/SkillFixData.h"
#include "tools/fixtures/ConditionTables.h"
#include "tests/game/battle/ai/AlgFixture.h"
#include "tools/fixtures/AlgbWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Condition code 2 answers switch p1 of the test; every other code holds.
bool g_switch[16] = {};

bool SwitchCondition(const SAlgoConditionCall&, const std::uint8_t* entry, CAlgThinker*, const SAlgoConditionTable*) {
    const std::uint16_t code = static_cast<std::uint16_t>(entry[0] | (entry[1] << 8));
    const std::uint16_t p1 = static_cast<std::uint16_t>(entry[2] | (entry[3] << 8));
    return code != 2 || (p1 < 16 && g_switch[p1]);
}

// Commands seen by the recording dispatcher: "code:action" each.
std::vector<std::string> g_commands;
void RecordCommand(const SAlgCommandCall& call) {
    g_commands.push_back(std::to_string(call.command[0] | (call.command[1] << 8)) + ":" + std::to_string(call.actionIndex));
}

// Two records naming skills 10 and 11, a list of both, a root whose one child (node 1)
// opens on switch 0 and holds one leaf opening on switch 1. Exit lists wait on switch 9.
constexpr const char* kTwoActions = R"(
record request=33 skill=10 time=5 cmd=5,1 cmd=0 cmd=7,2
record request=34 skill=11
list
  action record=0 start=2,2 stop=2,9
  action record=1 stop=2,9 transition=1
node
  child node=1 enter=2,0 exit=2,9
node
  leaf list=0 transition=1 events=9:1 enter=2,1 exit=2,9
)";

// A skill panel holding the given skills in reading order over its four rows of three.
class TreeSkillPanel final : public IBattleServices {
public:
    explicit TreeSkillPanel(std::vector<std::int32_t> skills) : m_skills(std::move(skills)) { SetBattleServices(this); }
    ~TreeSkillPanel() override { SetBattleServices(nullptr); }
    std::int32_t GetSkillPanelValue(std::uint32_t, std::int32_t row, std::int32_t column) const override {
        const std::size_t i = static_cast<std::size_t>(row * 3 + column);
        return i < m_skills.size() ? m_skills[i] : -1;
    }

private:
    std::vector<std::int32_t> m_skills;
};

// Skill records of the ids with their MP costs; a condition skill names its condition.
void LoadSkills(std::initializer_list<std::pair<std::int32_t, std::int32_t>> costs, std::int32_t conditionSkill = -1,
                std::int32_t condition = -1) {
    CAllSkillFixData::Create();
    fixtures::Bytes all;
    for (const auto& [id, cost] : costs) {
        CSkillFixData skill;
        skill.Reset();
        skill.id = static_cast<std::int16_t>(id);
        skill.mpCostOrAmount = static_cast<std::uint16_t>(cost);
        skill.kind = 0;
        if (id == conditionSkill) skill.actionOrBonusType = static_cast<std::uint16_t>(condition);
        fixtures::Append(all, fixtures::WriteRecord(skill));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllSkillFixData::GetInstance(), all, true));
}

class AlgTreeWalkTest : public AlgTest {
protected:
    void SetUp() override {
        AlgTest::SetUp();
        for (bool& s : g_switch) s = false;
        for (AlgoConditionFn& f : m_table.entries) f = &SwitchCondition;
        InstallAlgoConditionTable(&m_table);
        g_commands.clear();
    }
    void TearDown() override {
        InstallAlgoConditionTable(nullptr);
        m_ai->FreeBehaviourFiles();
        AlgTest::TearDown();
    }
    // The tree of the text in slot 0 and a started army of side 1 running it, due now.
    CAlgArmy& Load(const char* text, std::uint32_t slot = 30, std::int32_t side = 1) {
        fixtures::AlgbWriter file;
        std::string error;
        EXPECT_TRUE(fixtures::ParseAlgbText(text, file, error)) << error;
        const fixtures::Bytes bytes = file.Build();
        EXPECT_TRUE(m_ai->m_behaviourFiles[0].LoadImage(CAlgBehaviourFile::kFirstFileId + 900, bytes.data(), bytes.size()));
        CAlgArmy& army = Army(slot, side);
        army.m_program = &m_ai->m_behaviourFiles[0];
        army.m_thinkTimer = 0.0f;
        return army;
    }
    const CAlgBehaviourFile& File() const { return m_ai->m_behaviourFiles[0]; }
    const std::uint8_t* EntryOf(std::int32_t node, std::uint32_t e) const { return CAlgBehaviourFile::Entry(File().GetNode(node), e); }
    void Think(CAlgArmy& army) {
        army.m_thinkTimer = 0.0f;
        m_ai->GetThinker().Run(&army, 0.1f);
    }
    CAlgThinker& Thinker(CAlgArmy& army) {
        EXPECT_TRUE(m_ai->GetThinker().Prepare(&army, true));
        return m_ai->GetThinker();
    }

    SAlgoConditionTable m_table{};
};

} // namespace

TEST_F(AlgTreeWalkTest, ARootWhoseChildrenAllFailLeavesNoNodeUntilOneOpens) {
    CAlgArmy& army = Load(kTwoActions);
    Think(army);
    EXPECT_EQ(army.m_programNode, nullptr);
    EXPECT_EQ(army.m_programAction, -1);
    EXPECT_FLOAT_EQ(army.m_thinkTimer, 1.6f); // scheduled all the same
    EXPECT_EQ(army.m_timerWord, 1u);

    g_switch[0] = true; // the node opens, its leaf not yet
    Think(army);
    EXPECT_EQ(army.m_programNode, EntryOf(0, 0));
    EXPECT_EQ(army.m_programLeaf, nullptr);

    g_switch[1] = true; // the leaf opens; its first action waits on switch 2
    Think(army);
    EXPECT_EQ(army.m_programLeaf, EntryOf(1, 0));
    EXPECT_EQ(army.m_programAction, 1);
    EXPECT_EQ(army.m_skillId, 11);
    EXPECT_EQ(army.m_inputButtons, (1ull << 16) | (1ull << 47)); // request kind 34: bit 16
    EXPECT_EQ(army.m_requests[3], 1);                           // the list's last action
    EXPECT_EQ(army.m_watchFlags, 1u << 9);                       // the leaf's events
}

TEST_F(AlgTreeWalkTest, ThinksWaitForTheTimersUnlessAWatchedEventCame) {
    CAlgArmy& army = Load(kTwoActions);
    g_switch[0] = g_switch[1] = g_switch[2] = true;
    army.m_thinkTimer = 1.0f;
    m_ai->GetThinker().Run(&army, 0.1f);
    EXPECT_EQ(army.m_programNode, nullptr);
    army.m_watchFlags = 1u << 9;
    army.RaiseEvent(9);
    m_ai->GetThinker().Run(&army, 0.1f);
    EXPECT_EQ(army.m_programAction, 0);
    EXPECT_EQ(army.m_skillId, 10);
    EXPECT_EQ(army.m_inputButtons, (1ull << 3) | (1ull << 34)); // request kind 33: bit 3
    EXPECT_EQ(army.m_eventFlags, 0u);                          // spent
    EXPECT_EQ(army.m_eventSources[0], CAlgArmy::kNoSlot);
}

TEST_F(AlgTreeWalkTest, ActionCommandsRunInOrderSkippingEmptyOnesAndDispatchStopsAtUnknownCodes) {
    CAlgArmy& army = Load(kTwoActions);
    CAlgThinker& thinker = Thinker(army);
    thinker.RunActionCommands(0, EntryOf(1, 0), &RecordCommand);
    EXPECT_EQ(g_commands, (std::vector<std::string>{"5:0", "7:0"}));
    g_commands.clear();
    thinker.RunActionCommands(2, EntryOf(1, 0), &RecordCommand); // outside the list
    EXPECT_TRUE(g_commands.empty());
    // Codes above 72 reach no table: nothing is called and nothing breaks.
    const std::uint8_t command[12] = {200, 0};
    DispatchStartCommand({command, &army, 0});
    DispatchUpdateCommand({command, &army, 0});
    DispatchEndCommand({command, &army, 0});
}

// The state at each level and the transition kind forced on it: what is left.
TEST_F(AlgTreeWalkTest, TransitionKindsLeaveTheLevelsTheyName) {
    CAlgArmy& army = Load(kTwoActions);
    const std::uint8_t* node = EntryOf(0, 0);
    const std::uint8_t* leaf = EntryOf(1, 0);
    struct Row {
        std::int32_t action; // -2: node only
        std::int32_t kind;
        bool node, leaf;
        std::int32_t action_after;
    } rows[] = {
        {0, 0, true, true, -1},  // leave the action
        {0, 1, true, true, 1},   // the next action
        {0, 2, false, false, -1}, // stop everything
        {0, 3, true, true, -1},  // only the action
        {0, 4, true, true, -1},
        {0, 5, false, false, -1},
        {-1, 0, true, false, -1}, // leave the leaf
        {-1, 3, true, true, -1},  // kind 3 never leaves the leaf
        {-1, 4, true, false, -1},
        {-2, 3, true, false, -1}, // nor the node
        {-2, 4, true, false, -1},
        {-2, 0, false, false, -1}, // the parent is the root: cleared
    };
    for (const Row& row : rows) {
        CAlgThinker& thinker = Thinker(army);
        SAlgProgramState state{node, row.action == -2 ? nullptr : leaf, row.action < 0 ? -1 : row.action};
        g_switch[2] = true;
        thinker.Transition(&state, 0, row.kind);
        EXPECT_EQ(state.node != nullptr, row.node) << row.action << " kind " << row.kind;
        EXPECT_EQ(state.leaf != nullptr, row.leaf) << row.action << " kind " << row.kind;
        EXPECT_EQ(state.action, row.action_after) << row.action << " kind " << row.kind;
    }
}

TEST_F(AlgTreeWalkTest, ANodeLeavesToItsParentEntryAndEventTwentySixClimbsOnItsOwn) {
    CAlgArmy& army = Load(R"(
record
list
  action record=0
node
  child node=1 exit=2,9
node
  child node=2 exit=2,9 enter=2,4
node
  child node=3 exit=2,9 enter=2,5
node
)");
    CAlgThinker& thinker = Thinker(army);
    SAlgProgramState state{EntryOf(2, 0), nullptr, -1}; // in node 3
    thinker.Transition(&state, 0, -1);
    EXPECT_EQ(state.node, EntryOf(1, 0)); // node 2, held as the entry leading to it
    EXPECT_EQ(army.m_watchFlags, 0u);

    // The default event 26 on a node without a leaf: up one level per exit, and with
    // the event still raised the re-check climbs on to the root, where the state ends.
    g_switch[4] = g_switch[5] = true;
    army.m_programNode = EntryOf(2, 0);
    army.m_watchFlags = 1u << 26;
    army.RaiseResetEvent();
    g_switch[4] = false; // node 2 will not open again
    Think(army);
    EXPECT_EQ(army.m_programNode, EntryOf(0, 0)); // the descent stops at node 1
}

TEST_F(AlgTreeWalkTest, ATimedOutActionEndsTheSequenceUnlessItsRecordKeepsIt) {
    for (const char* flags : {"0", "4"}) {
        const std::string text = std::string(R"(
record skill=10 time=2 flags=)") + flags + R"(
record skill=11
list flags=4
  action record=0 transition=1 stop=2,9
  action record=1 stop=2,9
node
  child node=1 exit=2,9
node
  leaf list=0 transition=1 exit=2,9
)";
        CAlgArmy& army = Load(text.c_str());
        Think(army);
        ASSERT_EQ(army.m_programAction, 0);
        EXPECT_EQ(army.m_requests[0], 1); // sequence mode
        army.m_elapsed = 2.0f;
        Think(army);
        if (flags[0] == '0') {
            // The sequence ended: next-action kinds act as kind 0 up to the leaf, which is
            // left and chosen again, so the list starts over.
            EXPECT_EQ(army.m_programAction, 0) << flags;
            EXPECT_EQ(army.m_requests[1], 0) << flags; // a first entry begins it again
        } else {
            EXPECT_EQ(army.m_programAction, 1) << flags;
            EXPECT_EQ(army.m_skillId, 11) << flags;
        }
        EXPECT_FLOAT_EQ(army.m_elapsed, 0.0f);
        m_ai->FreeBehaviourFiles();
    }
}

TEST_F(AlgTreeWalkTest, ALeafWhoseNextActionExitFindsNoActionEndsItsThink) {
    // Event 9 moves on to the next action, which never opens: leaving re-enters the
    // leaf, whose event fires again. The think ends with the state cleared.
    CAlgArmy& army = Load(R"(
record
list
  action record=0 start=2,9
node
  child node=1 exit=2,9 enter=2,0
node
  leaf list=0 transition=0 events=9:1 exit=2,9
)");
    g_switch[0] = true;
    Think(army);
    ASSERT_NE(army.m_programLeaf, nullptr);
    ASSERT_EQ(army.m_programAction, -1);
    g_switch[0] = false; // once cleared, the root's child stays shut
    army.RaiseEvent(9);
    Think(army);
    EXPECT_EQ(army.m_programNode, nullptr);
    EXPECT_EQ(army.m_programLeaf, nullptr);
}

TEST_F(AlgTreeWalkTest, RequiredEventsAndLevelsGateLeaves) {
    // The node's event 7 (kind 3) never leaves the node, but it is matched, and the
    // first leaf asks for it.
    CAlgArmy& army = Load(R"(
record
list level=3
  action record=0 stop=2,9
list
  action record=0 stop=2,9
node
  child node=1 exit=2,9 events=7:3
node
  leaf list=0 need=128 exit=2,9
  leaf list=1 exit=2,9
)");
    Think(army);
    EXPECT_EQ(army.m_programLeaf, EntryOf(1, 1)); // no event 7
    for (const std::uint32_t level : {0u, 3u}) {
        army.m_programLeaf = nullptr;
        army.m_programAction = -1;
        army.m_aiLevel = level;
        army.RaiseEvent(7);
        Think(army);
        EXPECT_EQ(army.m_programNode, EntryOf(0, 0)) << level;
        EXPECT_EQ(army.m_programLeaf, EntryOf(1, level == 3 ? 0 : 1)) << level;
    }
}

TEST_F(AlgTreeWalkTest, AnEnteredLeafStartsTheCooldownOfItsList) {
    CAlgArmy& army = Load(R"(
record
list seconds=30
  action record=0 stop=2,9
list
  action record=0 stop=2,9
node
  child node=1 exit=2,8
node
  leaf list=0 exit=2,9 transition=2
  leaf list=1 exit=2,9
)");
    Think(army);
    EXPECT_EQ(army.m_programLeaf, EntryOf(1, 0));
    EXPECT_EQ(army.m_cooldowns[0].used, 1);
    EXPECT_FLOAT_EQ(army.m_cooldowns[0].seconds, 30.0f);
    g_switch[9] = true; // the action and the leaf (kind 2: stop) are left; chosen again
    Think(army);
    EXPECT_EQ(army.m_programNode, EntryOf(0, 0));
    EXPECT_EQ(army.m_programLeaf, EntryOf(1, 1)); // the first list still cools down
}

TEST_F(AlgTreeWalkTest, ACostChainOfAPlayerSideArmyMustBeAffordable) {
    LoadSkills({{40, 30}, {41, 50}});
    const TreeSkillPanel panel({-1, 41, -1, -1, -1, -1, -1, -1, -1, -1, 40});
    // Flag 32 of the first record compares against the current MP. Action 1 continues
    // action 0's chain (entry flag 0): 30 + 50; action 2 starts a new one of 50.
    CAlgArmy& army = Load(R"(
record skill=40 request=1 flags=32
record skill=41 request=1
list
  action record=0
  action record=1 flags=1
  action record=1
list
  action record=0
node
  child node=1 exit=2,9
node
  leaf list=0 exit=2,9
  leaf list=1 exit=2,9
)", 31, 0);
    ASSERT_TRUE(army.HasFlag(2));
    CArmy& unit = m_world->GetArmy(31);
    unit.SetMaxMp(200);
    unit.SetMp(79);
    Think(army);
    EXPECT_EQ(army.m_programLeaf, EntryOf(1, 1)); // 80 needed, 79 held
    army.m_programLeaf = nullptr;
    army.m_programAction = -1;
    unit.SetMp(80);
    Think(army);
    EXPECT_EQ(army.m_programLeaf, EntryOf(1, 0));
    CAllSkillFixData::Destroy();
}

// Leaf 0 plans skill 42, leaf 1 skill 40; a leaf whose skill the panel lacks or whose
// condition cannot take is passed over.
TEST_F(AlgTreeWalkTest, APlayerSideArmyPlansOnlyPanelSkillsWhoseConditionCanTake) {
    constexpr const char* kTwoLeaves = R"(
record skill=42 request=1 flags=%d
record skill=40 request=1
list
  action record=0
list
  action record=1
node
  child node=1 exit=2,9
node
  leaf list=0 exit=2,9
  leaf list=1 exit=2,9
)";
    LoadSkills({{40, 0}, {42, 0}}, 42, 6);
    // Condition 6 stands for condition 5 (type 1 chains), of type 7: resisted at index 3.
    CConditionData chained = conditiontables::Condition(6, 1);
    chained.params[1] = 5;
    CConditionTypeData type = conditiontables::Type(7);
    type.resistIndex = 3;
    type.resistMode = 1;
    ASSERT_TRUE(conditiontables::Load({conditiontables::Condition(5, 7), chained}, {conditiontables::Type(1), type}));
    m_conditions->Init();
    m_env.SetScenarioSetupWord(1);
    MakePlayer(32);
    const CUnitKey playerKey = CUnitKey::Make(23, CUnitKey::kEnemyMonster);
    AddType(playerKey, 100).SetPersonalId(0); // conditions reach units through their personal record
    CArmy& player = Place(32, playerKey, 0);
    LifeUnitType& foeType = AddType(CUnitKey::Make(22, CUnitKey::kEnemyMonster), 100);
    foeType.algo = &m_record;
    Place(20, CUnitKey::Make(22, CUnitKey::kEnemyMonster), 1);

    struct Case {
        const char* what;
        std::vector<std::int32_t> panel;
        int flags;
        bool playerHasCondition;
        std::uint32_t commandMode;
        std::int32_t resistance;
        std::uint32_t expectedLeaf;
    };
    const Case cases[] = {
        {"on the panel", {40, 42}, 0, false, 0, 0, 0},
        {"not on the panel", {40}, 0, false, 0, 0, 1},
        {"the player already carries its condition", {40, 42}, 16, true, 0, 0, 1},
        {"the player is free of it", {40, 42}, 16, false, 0, 0, 0},
        {"a carried condition is not asked about without flag 16", {40, 42}, 64, true, 0, 0, 0},
        {"a fully resistant target in command mode 1", {40, 42}, 64, false, 1, 100, 1},
        {"a target short of full resistance", {40, 42}, 64, false, 1, 99, 0},
        {"resistance above 100 counts as none", {40, 42}, 64, false, 1, 101, 0},
        {"a fully resistant target in command mode 0", {40, 42}, 64, false, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TreeSkillPanel panel(c.panel);
        char text[512];
        std::snprintf(text, sizeof text, kTwoLeaves, c.flags);
        CAlgArmy& army = Load(text, 31, 0);
        ASSERT_TRUE(army.HasFlag(2));
        army.m_commandMode = c.commandMode;
        army.m_targetSlot = 20;
        foeType.resistances[3] = c.resistance;
        m_conditions->RemoveAllOfUnit(&player);
        if (c.playerHasCondition) {
            ASSERT_TRUE(ApplyConditionById(&player, 5));
        }
        ASSERT_EQ(m_conditions->FindConditionData(&player, 7) != nullptr, c.playerHasCondition);
        army.m_programLeaf = nullptr;
        army.m_programAction = -1;
        Think(army);
        EXPECT_EQ(army.m_programLeaf, EntryOf(1, c.expectedLeaf));
        m_ai->FreeBehaviourFiles();
    }
    m_conditions->Term();
    conditiontables::Unload();
    CAllSkillFixData::Destroy();
}

TEST_F(AlgTreeWalkTest, AForcedStateLeavesTheOldOneAndEntersTheGivenOne) {
    CAlgArmy& army = Load(kTwoActions);
    g_switch[0] = g_switch[1] = g_switch[2] = true;
    Think(army);
    ASSERT_EQ(army.m_programAction, 0);
    CAlgThinker& thinker = m_ai->GetThinker();
    thinker.RunWithForcedState(&army, EntryOf(0, 0), EntryOf(1, 0), 1);
    EXPECT_EQ(army.m_programNode, EntryOf(0, 0));
    EXPECT_EQ(army.m_programLeaf, EntryOf(1, 0));
    EXPECT_EQ(army.m_programAction, 1);
    EXPECT_EQ(army.m_skillId, 11);
    EXPECT_FLOAT_EQ(army.m_thinkTimer, 1.6f); // no think scheduled by it

    // Forced from inside another army's think, the context comes back to that army.
    CAlgArmy& leader = Army(33, 1);
    leader.m_program = &m_ai->m_behaviourFiles[0];
    ASSERT_TRUE(thinker.Prepare(&leader, true));
    thinker.m_matchedEvents = 1u << 9;
    thinker.RunWithForcedState(&army, EntryOf(0, 0), EntryOf(1, 0), 0);
    EXPECT_EQ(army.m_programAction, 0);
    EXPECT_EQ(thinker.m_army, &leader);
    EXPECT_EQ(thinker.m_matchedEvents, 1u << 9);
    EXPECT_EQ(leader.m_programNode, nullptr); // its state is its own
}

TEST_F(AlgTreeWalkTest, TheManagersUpdateWalksTheTreeOfEveryArmyThatHoldsOne) {
    CAlgArmy& army = Load(kTwoActions);
    g_switch[0] = g_switch[1] = g_switch[2] = true;
    CAlgArmy& other = Army(32, 1);
    other.m_program = &other; // not a held file: never walked
    m_ai->Update(0.0f);
    EXPECT_EQ(army.m_programAction, 0);
    EXPECT_EQ(other.m_programNode, nullptr);
}
