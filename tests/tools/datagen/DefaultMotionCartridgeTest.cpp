// The motion cartridges of the default archive read as node sets, and the generated
// attack string plays through a motion-node controller.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "game/action/actions/ActionModules.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/actions/MotionNodeReaders.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/effect/EffectModules.h"
#include "game/action/model/MotionCartridge.h"
#include "game/main/PackedContainer.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/MotionCartridges.h"
#include "tools/datagen/SoundBankWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool g_defaultCartridgeAttack = false;
bool DefaultCartridgeButton(const CVeskModuleInputBase*, std::uint32_t action, std::uint32_t, float) {
    return g_defaultCartridgeAttack && action == 1;
}

std::uint32_t DefaultCartridgeWord(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

TEST(DefaultMotionCartridges, EachFileReadsAndItsAttackStringPlays) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;
    SetTestActionHook(&DefaultCartridgeButton);
    for (std::uint32_t i = 0; i < datagen::kMotionCartridgeCount; ++i) {
        const std::uint8_t* record = index.data() + 32u * (datagen::kFirstMotionCartridgeId + i);
        ASSERT_EQ(DefaultCartridgeWord(record + 24), 0u); // stored raw
        std::vector<std::uint8_t> file(body.begin() + DefaultCartridgeWord(record),
                                       body.begin() + DefaultCartridgeWord(record) + DefaultCartridgeWord(record + 8));
        CVeskMotionCartridgeData set;
        ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{})) << i;
        EXPECT_EQ(set.GetEntryCount(), 12u);
        EXPECT_EQ(set.GetSpecialSlot(0), 0);
        // The attack string's nodes are commands 1 and 2 of the command rows.
        EXPECT_EQ(set.GetSpecialSlot(1), 10);
        EXPECT_EQ(set.GetSpecialSlot(2), 11);
        // The default hold record: weapon set 0 first, no second set, over every frame.
        const std::uint8_t* hold = set.GetItem4Record(0);
        ASSERT_NE(hold, nullptr);
        EXPECT_EQ(hold[2], 0);
        EXPECT_EQ(hold[3], 255);
        EXPECT_EQ(hold[4] | (hold[5] << 8), 32767);
        EXPECT_EQ(set.GetItem4Record(1), nullptr);
        // Each blow sounds its swing as it leaves: the swings' placed tones at frame 4, the
        // special's plain one with its blow, held to frame 60 and faded over 10 frames; a
        // cry before each (voice kinds 0 and 2, category 14); a footstep as each foot of
        // the walk and the run comes down.
        constexpr std::uint8_t kTone = datagen::kSwingSoundCategory, kVoice = datagen::kVoiceSoundCategory;
        constexpr auto kStep = static_cast<std::uint8_t>(datagen::kFootstepIndex);
        const struct {
            std::int16_t node;
            std::uint16_t start, end;
            std::uint8_t category, index;
            std::int8_t channel, fade;
        } sounds[] = {{1, 2, 0, kTone, kStep, 0, -1},
                      {1, 18, 0, kTone, kStep, 0, -1},
                      {2, 1, 0, kTone, kStep, 0, -1},
                      {2, 11, 0, kTone, kStep, 0, -1},
                      {10, 4, 0, kTone, 1, 0, -1},
                      {10, 3, 0, kVoice, 0, 0, -1},
                      {11, 4, 0, kTone, 2, 0, -1},
                      {11, 3, 0, kVoice, 0, 0, -1},
                      {12, datagen::kSpecialBlowFrame, 60, kTone, 3, 4, 10},
                      {12, datagen::kSpecialBlowFrame, 0, kVoice, 2, 0, -1}};
        std::uint32_t nth[13] = {};
        for (const auto& want : sounds) {
            const CVeskMotionEntry* node = set.GetMotion(want.node);
            ASSERT_NE(node, nullptr) << want.node;
            ASSERT_EQ(node->sounds.count, 2u) << want.node;
            const SMotionSoundEntry* sound = node->sounds.entries[node->sounds.first + nth[want.node]++];
            ASSERT_NE(sound, nullptr);
            EXPECT_EQ(sound->startFrame, want.start) << want.node;
            EXPECT_EQ(sound->endFrame, want.end) << want.node;
            EXPECT_EQ(sound->params->category, want.category) << want.node;
            EXPECT_EQ(sound->params->index, want.index) << want.node;
            EXPECT_EQ(sound->params->channel, want.channel) << want.node;
            EXPECT_EQ(sound->params->stopFade, want.fade) << want.node;
        }
        EXPECT_EQ(set.GetMotion(0)->sounds.count, 0u);
        // The special plays its motion in place, as the idle does (header flag 26): its
        // camera shot is placed about the unit's own spot.
        for (const std::int16_t node : {0, 12})
            EXPECT_TRUE((DefaultCartridgeWord(set.GetMotion(node)->nodeRecord) >> 26) & 1u) << node;

        // Idle, press: the first hit; press inside its window: the second follows at
        // the window's end.
        CVeskModuleActionMotNode controller;
        controller.SetNodeSet(&set);
        controller.Init();
        controller.OnSpawned();
        ASSERT_EQ(controller.GetCurrentNodeId(), 0);
        g_defaultCartridgeAttack = true;
        controller.Update(0);
        EXPECT_EQ(controller.GetCurrentNodeId(), 10);
        // The leader's set's first swing hands its effect events to the effect modules.
        SEffectEventList events;
        ASSERT_TRUE(ReadMotionNodeEffectEvents(&controller, &events));
        const bool leaders = i == datagen::kLeaderMotionSet;
        ASSERT_EQ(events.count, leaders ? 4u : 0u) << i;
        if (leaders) {
            // The weapon's blade (effect 3) on the hand the weapon hangs on (joint 20),
            // as it is (ground mode 0); then the blow's dust (effect 4) from frame 10,
            // asked for on the ground under that hand (ground mode 1).
            EXPECT_EQ(events.Event(0)[14], 3);
            EXPECT_EQ(events.Event(0)[28], 20);
            EXPECT_EQ(events.Event(0)[22], 4);
            EXPECT_EQ(events.Event(0)[29], 255);
            EXPECT_EQ(events.Event(0)[52], 0);
            EXPECT_EQ(events.Event(1)[14], 4);
            EXPECT_EQ(events.Event(1)[28], 20);
            EXPECT_EQ(events.Event(1)[22], 10);
            EXPECT_EQ(events.Event(1)[52], 1);
            // The blow's light camera shake (reserved id 774) at frame 10, and the blur
            // sweeping up the screen (772) from frame 4 to 16 with a six-frame fade-out.
            EXPECT_EQ(events.Event(2)[14] | events.Event(2)[15] << 8, 774);
            EXPECT_EQ(events.Event(2)[22], 10);
            EXPECT_EQ(events.Event(3)[14] | events.Event(3)[15] << 8, 772);
            EXPECT_EQ(events.Event(3)[22], 4);
            EXPECT_EQ(events.Event(3)[24], 16);
            EXPECT_EQ(events.Event(3)[26], 6);
        }
        std::int32_t second = -1;
        for (int frame = 0; frame < 40 && second < 0; ++frame) {
            controller.UpdateFromMotion(nullptr);
            controller.UpdateAfterInput(0);
            controller.Update(0);
            if (controller.GetCurrentNodeId() == 11) second = frame;
        }
        EXPECT_GE(second, 0);
        g_defaultCartridgeAttack = false;
        controller.Term();
    }
    SetTestActionHook(nullptr);
}

// The stick the hook answers for input code 40: its test kind 3 (no stick), 5 (pushed
// home) or 7 (half tilted); -1 answers every test false.
std::int32_t g_defaultCartridgeStick = -1;
bool DefaultCartridgeStick(const CVeskModuleInputBase*, std::uint32_t action, std::uint32_t mode, float) {
    return action == 40 && static_cast<std::int32_t>(mode) == g_defaultCartridgeStick;
}

// The idle node stands, the half-tilted stick enters the walk (move mode 0: common
// parameter 33) and the pushed one the run (mode 2: parameter 34), each turning toward
// the stick at 15 degrees a frame on every frame (category 1, window length -1); the
// two change into each other as the tilt does, and the stick let go stands the unit.
TEST(DefaultMotionCartridges, TheStickWalksRunsAndStandsTheUnit) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;
    const std::uint8_t* record = index.data() + 32u * datagen::kFirstMotionCartridgeId;
    std::vector<std::uint8_t> file(body.begin() + DefaultCartridgeWord(record),
                                   body.begin() + DefaultCartridgeWord(record) + DefaultCartridgeWord(record + 8));
    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{}));
    SetTestActionHook(&DefaultCartridgeStick);
    CVeskModuleActionMotNode controller;
    controller.SetNodeSet(&set);
    controller.Init();
    controller.OnSpawned();
    const struct {
        std::int32_t stick;
        std::int32_t node, moveMode, category, turnRate, turnWindowLength;
    } steps[] = {
        {-1, 0, 5, 0, 0, 0},  {7, 1, 0, 1, 150, -1}, {5, 2, 2, 1, 150, -1},
        {7, 1, 0, 1, 150, -1}, {3, 0, 5, 0, 0, 0},   {5, 2, 2, 1, 150, -1},
    };
    for (const auto& step : steps) {
        g_defaultCartridgeStick = step.stick;
        // The links open a few frames into a node, once its entry blend has run.
        for (int frame = 0; frame < 30 && controller.GetCurrentNodeId() != step.node; ++frame) {
            controller.UpdateFromMotion(nullptr);
            controller.UpdateAfterInput(0);
            controller.Update(0);
        }
        ASSERT_EQ(controller.GetCurrentNodeId(), step.node) << "stick test " << step.stick;
        const CVeskMotionEntry* node = set.GetMotion(step.node);
        ASSERT_NE(node, nullptr);
        const std::uint8_t* h = node->nodeRecord;
        EXPECT_EQ(h[18], step.moveMode) << step.node;
        EXPECT_EQ(h[52], step.category) << step.node;
        EXPECT_EQ(h[22] | (h[23] << 8), step.turnRate) << step.node;
        EXPECT_EQ(static_cast<std::int8_t>(h[21]), step.turnWindowLength) << step.node;
    }
    g_defaultCartridgeStick = -1;
    controller.Term();
    SetTestActionHook(nullptr);
}

// The one action the hook answers as pressed (mode 1), -1 none.
std::int32_t g_defaultCartridgePressed = -1;
bool DefaultCartridgePress(const CVeskModuleInputBase*, std::uint32_t action, std::uint32_t mode, float) {
    return mode == 1 && static_cast<std::int32_t>(action) == g_defaultCartridgePressed;
}

// The one link condition the hook answers as holding, -1 none.
std::int32_t g_defaultCartridgeCondition = -1;
bool DefaultCartridgeCondition(const CVeskModuleActionMotNode&, std::uint32_t id, std::uint32_t, bool) {
    return static_cast<std::int32_t>(id) == g_defaultCartridgeCondition;
}

// Steps the controller until it leaves the node, at most 200 frames; the frames taken.
int PlayOut(CVeskModuleActionMotNode& controller, std::int32_t node) {
    int frames = 0;
    for (; frames < 200 && controller.GetCurrentNodeId() == node; ++frames) {
        controller.UpdateFromMotion(nullptr);
        controller.UpdateAfterInput(0);
        controller.Update(0);
    }
    return frames;
}

// Steps the controller with the one link condition holding until it enters the node (a
// way back to idle blends over a few frames, in which the idle's links wait), at most
// 10 frames; then the condition holds no more.
void EnterOnCondition(CVeskModuleActionMotNode& controller, std::int32_t condition, std::int32_t node) {
    g_defaultCartridgeCondition = condition;
    for (int frame = 0; frame < 10 && controller.GetCurrentNodeId() != node; ++frame) {
        controller.UpdateFromMotion(nullptr);
        controller.UpdateAfterInput(0);
        controller.Update(0);
    }
    g_defaultCartridgeCondition = -1;
}

// The special attack (node 12, category 6) comes of the tension gauge alone: no press of
// any button leads into it (the AI's attack 1, turn 2, reaction 15 and skills 5..8, nor
// the shoulder button 4 that once did). The gauge's release (link condition 4: full and
// asked for) enters node 13 (category 14), which goes back to idle after its frames;
// the special state's end (condition 124) then enters the special, which plays its 90
// frames back to idle unless a press of the attack cuts it short into the first swing,
// once its blow is away and its light in (frame 40). The special carries header flag 37,
// under which the special state may end, emptying the gauge.
TEST(DefaultMotionCartridges, OnlyTheGaugeLeadsIntoTheSpecialAttack) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    SetTestActionHook(&DefaultCartridgePress);
    SetMotionNodeConditionHook(&DefaultCartridgeCondition);
    for (std::uint32_t i = 0; i < datagen::kMotionCartridgeCount; ++i) {
        const std::uint8_t* record = archive->index.data() + 32u * (datagen::kFirstMotionCartridgeId + i);
        std::vector<std::uint8_t> file(archive->body.begin() + DefaultCartridgeWord(record),
                                       archive->body.begin() + DefaultCartridgeWord(record) + DefaultCartridgeWord(record + 8));
        CVeskMotionCartridgeData set;
        ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{})) << i;
        const CVeskMotionEntry* release = set.GetMotion(13);
        const CVeskMotionEntry* special = set.GetMotion(12);
        ASSERT_NE(release, nullptr) << i;
        ASSERT_NE(special, nullptr) << i;
        EXPECT_EQ(release->nodeRecord[52], 14) << i;
        EXPECT_EQ(special->nodeRecord[52], 6) << i;
        EXPECT_TRUE((DefaultCartridgeWord(special->nodeRecord + 4) >> 5) & 1u) << "flag 37, set " << i;
        const struct {
            std::int32_t action, node;
        } presses[] = {{1, 10}, {2, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {15, 0}};
        for (const auto& press : presses) {
            CVeskModuleActionMotNode controller;
            controller.SetNodeSet(&set);
            controller.Init();
            controller.OnSpawned();
            g_defaultCartridgePressed = press.action;
            controller.Update(0);
            EXPECT_EQ(controller.GetCurrentNodeId(), press.node) << "set " << i << ", action " << press.action;
            g_defaultCartridgePressed = -1;
            controller.Term();
        }
        CVeskModuleActionMotNode controller;
        controller.SetNodeSet(&set);
        controller.Init();
        controller.OnSpawned();
        g_defaultCartridgeCondition = 4;
        controller.Update(0);
        ASSERT_EQ(controller.GetCurrentNodeId(), 13) << "set " << i;
        g_defaultCartridgeCondition = -1;
        const int released = PlayOut(controller, 13);
        EXPECT_EQ(controller.GetCurrentNodeId(), 0) << "set " << i;
        EXPECT_GE(released, datagen::kReleaseLength - 1) << "set " << i;
        EnterOnCondition(controller, 124, 12);
        ASSERT_EQ(controller.GetCurrentNodeId(), 12) << "set " << i;
        const int frames = PlayOut(controller, 12);
        EXPECT_EQ(controller.GetCurrentNodeId(), 0) << "set " << i;
        EXPECT_GE(frames, datagen::kSpecialLength - 1) << "set " << i;
        // Entered again, the attack cuts it short into the first swing.
        EnterOnCondition(controller, 124, 12);
        ASSERT_EQ(controller.GetCurrentNodeId(), 12) << "set " << i;
        g_defaultCartridgePressed = 1;
        const int cut = PlayOut(controller, 12);
        EXPECT_EQ(controller.GetCurrentNodeId(), 10) << "set " << i;
        EXPECT_GE(cut, datagen::kSpecialCutFrame - 1) << "set " << i;
        EXPECT_LE(cut, datagen::kSpecialCutFrame + 1) << "set " << i;
        g_defaultCartridgePressed = -1;
        controller.Term();
    }
    SetMotionNodeConditionHook(nullptr);
    SetTestActionHook(nullptr);
}

// The talk window's requests the motion nodes make, each with the node and the clock
// it was made at.
class TalkRecordingWorld final : public IActionWorld {
public:
    struct SCall {
        bool close;
        std::int32_t speaker, textId;
        bool interactive;
        float speed;
        std::int32_t node;
        float clock;
    };
    void ShowMessage(std::int32_t speaker, std::int32_t textId, bool interactive, float speed) override {
        calls.push_back({false, speaker, textId, interactive, speed, controller->GetCurrentNodeId(),
                         controller->GetActionTime()});
    }
    void CloseTalkWindow() override {
        calls.push_back({true, -1, -1, false, 0.0f, controller->GetCurrentNodeId(), controller->GetActionTime()});
    }
    const CVeskModuleActionMotNode* controller = nullptr;
    std::vector<SCall> calls;
};

// The leader's special cries its line (the game text's cry row) in the battle HUD's talk
// window as its light is armed, typed at its own quick pace and taking no press, and
// takes it down once its blow is well away. Cut short into the first swing, the swing
// takes it down; a stagger and the fall, the special's other ways out, do as they begin.
// Only a player's unit speaks, and only with the leader's set.
TEST(DefaultMotionCartridges, TheLeadersSpecialCriesItsLineAndTakesItDown) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    SetTestActionHook(&DefaultCartridgePress);
    SetMotionNodeConditionHook(&DefaultCartridgeCondition);
    TalkRecordingWorld world;
    SetActionWorld(&world);
    for (std::uint32_t i = 0; i < datagen::kMotionCartridgeCount; ++i) {
        const std::uint8_t* record = archive->index.data() + 32u * (datagen::kFirstMotionCartridgeId + i);
        std::vector<std::uint8_t> file(archive->body.begin() + DefaultCartridgeWord(record),
                                       archive->body.begin() + DefaultCartridgeWord(record) + DefaultCartridgeWord(record + 8));
        CVeskMotionCartridgeData set;
        ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{})) << i;
        for (const bool player : {true, false}) {
            CVeskModuleStatusBase status;
            if (player) status.SetState(1); // state bit 0: a player controls the unit
            CVeskModuleActionMotNode controller;
            controller.SetNodeSet(&set);
            controller.Init();
            controller.OnSpawned();
            controller.m_status = &status;
            world.controller = &controller;
            world.calls.clear();
            EnterOnCondition(controller, 124, 12);
            ASSERT_EQ(controller.GetCurrentNodeId(), 12) << "set " << i;
            PlayOut(controller, 12);
            if (!player || i != datagen::kLeaderMotionSet) {
                EXPECT_TRUE(world.calls.empty()) << "set " << i << (player ? ", a player's unit" : ", the AI's unit");
                controller.Term();
                continue;
            }
            ASSERT_EQ(world.calls.size(), 2u);
            const TalkRecordingWorld::SCall& show = world.calls[0];
            EXPECT_FALSE(show.close);
            EXPECT_EQ(show.speaker, -1) << "no name plate";
            EXPECT_EQ(show.textId, datagen::kSpecialCryRow);
            EXPECT_FALSE(show.interactive) << "the fight is not held for it";
            EXPECT_FLOAT_EQ(show.speed, datagen::kSpecialCryPaceTenths / 10.0f);
            EXPECT_EQ(show.node, 12);
            EXPECT_NEAR(show.clock, static_cast<float>(datagen::kSpecialLightFrame), 1.0f);
            EXPECT_TRUE(world.calls[1].close);
            EXPECT_EQ(world.calls[1].node, 12) << "the special itself takes its line down";
            EXPECT_NEAR(world.calls[1].clock, static_cast<float>(datagen::kSpecialCryEndFrame), 1.0f);

            // Cut short by the attack: the first swing takes the line down as it begins.
            world.calls.clear();
            EnterOnCondition(controller, 124, 12);
            ASSERT_EQ(controller.GetCurrentNodeId(), 12);
            g_defaultCartridgePressed = 1;
            PlayOut(controller, 12);
            g_defaultCartridgePressed = -1;
            ASSERT_EQ(controller.GetCurrentNodeId(), 10);
            for (int frame = 0; frame < 8; ++frame) {
                controller.UpdateFromMotion(nullptr);
                controller.UpdateAfterInput(0);
                controller.Update(0);
            }
            ASSERT_EQ(world.calls.size(), 2u);
            EXPECT_FALSE(world.calls[0].close);
            EXPECT_TRUE(world.calls[1].close);
            EXPECT_EQ(world.calls[1].node, 10);
            controller.Term();
        }
        // The stagger's four ways and the fall take it down at their start (their node's
        // default start, 0).
        for (const std::int16_t node : {20, 21, 22, 23, 30}) {
            const CVeskMotionEntry* entry = set.GetMotion(node);
            ASSERT_NE(entry, nullptr) << node;
            const bool closes = i == datagen::kLeaderMotionSet;
            ASSERT_EQ(entry->item3.count, closes ? 1u : 0u) << "set " << i << ", node " << node;
            if (!closes) continue;
            const std::uint8_t* event = set.GetItem3Record(entry->item3.start);
            ASSERT_NE(event, nullptr);
            EXPECT_EQ(event[0] | event[1] << 8, 0) << node;
            EXPECT_EQ(event[2], 52) << node;
        }
    }
    SetActionWorld(nullptr);
    SetMotionNodeConditionHook(nullptr);
    SetTestActionHook(nullptr);
}

// Link condition 21, the unit's defeat, as the felling blow leaves it.
bool g_defaultCartridgeFelled = false;
bool DefaultCartridgeFelled(const CVeskModuleActionMotNode&, std::uint32_t id, std::uint32_t, bool) {
    return id == 21 && g_defaultCartridgeFelled;
}

// A unit defeated while it stands falls into node 30, the category in which a unit is
// defeated (the felling blow's reaction link names the same condition and node); a
// standing unit that is not defeated stays.
TEST(DefaultMotionCartridges, AFelledUnitFalls) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::uint8_t* record = archive->index.data() + 32u * datagen::kFirstMotionCartridgeId;
    std::vector<std::uint8_t> file(archive->body.begin() + DefaultCartridgeWord(record),
                                   archive->body.begin() + DefaultCartridgeWord(record) + DefaultCartridgeWord(record + 8));
    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{}));
    SetMotionNodeConditionHook(&DefaultCartridgeFelled);
    for (const bool felled : {false, true}) {
        CVeskModuleActionMotNode controller;
        controller.SetNodeSet(&set);
        controller.Init();
        controller.OnSpawned();
        g_defaultCartridgeFelled = felled;
        controller.Update(0);
        EXPECT_EQ(controller.GetCurrentNodeId(), felled ? 30 : 0);
        controller.Term();
    }
    g_defaultCartridgeFelled = false;
    SetMotionNodeConditionHook(nullptr);
}

// The effect kind of each condition of the generated table (its last column).
std::map<int, int> GeneratedConditionKinds() {
    std::map<int, int> kinds;
    std::ifstream in(std::string(OVT_DATAGEN_SOURCES) + "/tables/conditions.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == 'i') continue;
        std::istringstream fields(line);
        std::vector<int> values;
        int v = 0;
        while (fields >> v) values.push_back(v);
        if (values.size() == 13) kinds[values[0]] = values[12];
    }
    return kinds;
}

// No attack of the generated sets gives the units it strikes a recovery over time
// (kind 8): the stone's landing trap once named condition 1, a recovery, so every stone
// that landed on its foe healed it.
TEST(DefaultMotionCartridges, NoAttackHealsTheUnitsItStrikes) {
    const std::map<int, int> kinds = GeneratedConditionKinds();
    ASSERT_EQ(kinds.count(1), 1u);
    ASSERT_EQ(kinds.at(1), 8) << "condition 1 is the table's recovery";
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    for (std::uint32_t i = 0; i < datagen::kMotionCartridgeCount; ++i) {
        const std::uint8_t* record = archive->index.data() + 32u * (datagen::kFirstMotionCartridgeId + i);
        std::vector<std::uint8_t> file(archive->body.begin() + DefaultCartridgeWord(record),
                                       archive->body.begin() + DefaultCartridgeWord(record) + DefaultCartridgeWord(record + 8));
        CVeskMotionCartridgeData set;
        ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{})) << i;
        std::uint32_t attacks = 0;
        for (std::int32_t a = 0; a < kAttackRecordListEntries; ++a) {
            const SAttackRecordView* attack = AttackRecordAt(set.GetAttackList(), a);
            if (attack == nullptr) continue;
            ++attacks;
            const auto kind = kinds.find(attack->conditionId);
            EXPECT_FALSE(kind != kinds.end() && kind->second == 8)
                << "set " << i << " attack " << a << " gives recovery condition " << attack->conditionId;
        }
        EXPECT_EQ(attacks, 4u) << i; // the stone, the wave, the trap and the special's wave
    }
}

} // namespace
