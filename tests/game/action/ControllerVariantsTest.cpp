// The display units' and the rank-and-file units' controllers over their real
// compositions: node choice, the node end, the global clock, marks and the model scale.
#include "game/action/actions/ActionModules.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/MotionCartridge.h"
#include "source/system/WorkerThreadMgr.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/MotionModuleFixture.h"
#include "tools/fixtures/MotionCartridgeWriter.h"

#include <gtest/gtest.h>

#include <optional>

#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using fixtures::MotionCartridgeWriter;

// A motion module that answers whether the motion ended and keeps what it was told.
class VariantMotion : public CVeskModuleMotionBase {
public:
    bool HasReachedEnd(float) const override { return ended; }
    bool Advance(float step) override {
        frame += step;
        return ended;
    }
    float GetFrame(bool) const override { return frame; }
    void SetMotion(MotionHolder motion, float clock, bool loop) override {
        played = motion != nullptr ? *motion : nullptr;
        clocks.push_back(clock);
        looped = loop;
    }
    bool ended = false;
    float frame = 0.0f;
    const fzgl::CMotionData2* played = nullptr;
    std::vector<float> clocks;
    bool looped = false;
};

// A model whose one figure holds the motion a test gives it.
class VariantModel : public CVeskModuleModelBase {
public:
    bool GetObjectMotion(std::uint32_t, const fzgl::CMotionData2** motion) const override {
        *motion = holding;
        return true;
    }
    const fzgl::CMotionData2* holding = nullptr;
};

class VariantInput : public CVeskModuleInputBase {
public:
    float GetMoveAngle() const override { return angle; }
    bool HasMoveAngle() const override { return angle != 6.2831855f; }
    std::uint64_t GetButtons() const override { return buttons; }
    float angle = 6.2831855f;
    std::uint64_t buttons = 0;
};

class ControllerVariantsTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        InitActionSystem();
        // Real motions, since the motion modules check a motion's references before use.
        m_motionMemory.resize(1u << 20);
        m_motionHeap.Initialize(m_motionMemory.data(), m_motionMemory.size(), 4, 4, 20);
        for (fzgl::CMotionData2*& motion : m_motions) {
            motion = motiontest::MakeMotion(&m_motionHeap, 60);
            ASSERT_NE(motion, nullptr);
        }
    }
    void TearDown() override {
        if (m_flags.has_value()) GetActionTimeState().currentFlags = *m_flags;
        Actors().ClearRequests();
        ActionSystemTest::TearDown();
        for (fzgl::CMotionData2*& motion : m_motions)
            if (motion != nullptr) motion->Destroy();
    }
    // Nodes 0, 2 and 14 with stand-in motions; node 0 links to 2 with a condition and
    // falls through to 14 when it ends.
    void LoadNodes() {
        MotionCartridgeWriter w;
        const std::size_t n0 = w.AddNode({.motionNumber = 0});
        w.AddNode({.motionNumber = 2});
        w.AddNode({.motionNumber = 14});
        MotionLinkFieldsWithCondition(w, n0);
        w.AddLink(n0, {.kind = 1, .target = 14, .flags = 1u << 1});
        m_bytes = w.Build();
        ASSERT_TRUE(m_set.Read(m_bytes.data(), m_bytes.size(), CUnitKey{}));
        for (const std::int32_t id : {0, 2, 14})
            const_cast<CVeskMotionEntry*>(m_set.GetMotion(id))->motionA = m_motions[id == 0 ? 0 : (id == 2 ? 1 : 2)];
    }
    // The nodes of LoadNodes; node 14 turns 9 degrees a frame (tenths at header byte 22),
    // always (length -1).
    void LoadTurningNodes() {
        LoadNodes();
        auto* header = const_cast<std::uint8_t*>(m_set.GetMotion(14)->nodeRecord);
        header[21] = 0xFF;
        header[22] = 90;
        header[23] = 0;
    }
    // A display unit (kind 22) of the id with a family key, whose motion set is 297
    // while the scene is no battle (state flag bit 0 clear; TearDown gives the flags back).
    CVeskModuleActionMotNodeDisplay& DisplayUnitOfFamily(std::int32_t id) {
        CVeskDataBase* unit = MakeUnit(22, id);
        EXPECT_NE(unit, nullptr);
        static_cast<CVeskModuleStatusUnitCommon&>(*unit->GetStatusModule()).m_unitKey = CUnitKey::Make(3, 0);
        if (!m_flags.has_value()) m_flags = GetActionTimeState().currentFlags;
        GetActionTimeState().currentFlags &= ~1u;
        return static_cast<CVeskModuleActionMotNodeDisplay&>(*unit->GetActionModule());
    }
    static void MotionLinkFieldsWithCondition(MotionCartridgeWriter& w, std::size_t node) {
        fixtures::MotionLinkFields link;
        // Condition 142 is one the table never passes.
        link.conditions[0] = 142;
        link.target = 2;
        w.AddLink(node, link);
    }
    const fzgl::CMotionData2* MotionOf(std::int32_t id) const { return m_set.GetMotion(id)->motionA; }

    fixtures::Bytes m_bytes;
    CVeskMotionCartridgeData m_set;
    std::vector<std::uint8_t> m_motionMemory;
    fzgl::CSafeMemoryAllocator m_motionHeap;
    fzgl::CMotionData2* m_motions[3] = {};
    std::optional<std::uint32_t> m_flags;
};

TEST_F(ControllerVariantsTest, ADisplayUnitOfAKindZeroKeyPlaysMotionSet297FromNodeZero) {
    CVeskModuleActionMotNodeDisplay& display = DisplayUnitOfFamily(40);
    EXPECT_EQ(display.ChooseMotionSet(), 297);
    GetActionTimeState().currentFlags |= 1u;
    EXPECT_NE(display.ChooseMotionSet(), 297);
    GetActionTimeState().currentFlags &= ~1u;

    LoadNodes();
    display.SetNodeSet(&m_set);
    display.OnSpawned();
    EXPECT_EQ(display.GetCurrentNodeId(), 0);
    EXPECT_NE(display.m_requestFlags & motreq::kNewNodeMotion, 0u);
    // A one-shot motion ends: bit 0 at the frame end, the fall-through at the next update.
    // Reactions are never served: the request stays.
    display.m_requestFlags = motreq::kReaction;
    display.Update(0);
    EXPECT_NE(display.m_requestFlags & motreq::kReaction, 0u);
    EXPECT_EQ(display.GetCurrentNodeId(), 0);
    VariantMotion motion;
    // Each frame end steps the motion by the action step and reads the clock back: a
    // display unit's motion stood at its first frame before.
    display.AdvanceTime(0.5f);
    display.UpdateFromMotion(&motion);
    display.UpdateFromMotion(&motion);
    EXPECT_FLOAT_EQ(motion.frame, 1.0f);
    EXPECT_EQ(display.m_requestFlags & motreq::kNodeEnd, 0u);
    motion.ended = true;
    display.UpdateFromMotion(&motion);
    EXPECT_NE(display.m_requestFlags & motreq::kNodeEnd, 0u);
    display.Update(0);
    EXPECT_EQ(display.GetCurrentNodeId(), 14);
}

// A display unit has no readiness poll: unless its first frame binds its node set, it
// never plays a motion and stands in its model's bind pose. While its resources are not
// ready (state bit 18) it waits.
TEST_F(ControllerVariantsTest, ADisplayUnitBindsItsNodeSetOnItsFirstFrameOnceItsResourcesAreThere) {
    CVeskModuleActionMotNodeDisplay& display = DisplayUnitOfFamily(42);
    auto& status = static_cast<CVeskModuleStatusUnitCommon&>(*display.m_status);
    LoadNodes();
    ASSERT_TRUE(GetMotionCartridgeList().Add(&m_set, 297));
    status.SetState(0x75880);
    display.BeginFrame();
    EXPECT_EQ(display.GetNodeSet(), nullptr) << "bound while its resources were missing";
    status.ClearState(0x75880);
    display.BeginFrame();
    EXPECT_EQ(display.GetNodeSet(), &m_set);
    EXPECT_EQ(display.GetCurrentNodeId(), 0);
    EXPECT_NE(display.m_requestFlags & motreq::kNewNodeMotion, 0u) << "node 0's motion is to be played";
    // Bound once: a later frame does not start node 0 again.
    display.m_requestFlags &= ~motreq::kNewNodeMotion;
    display.BeginFrame();
    EXPECT_EQ(display.m_requestFlags & motreq::kNewNodeMotion, 0u);
    GetMotionCartridgeList().Release(297);
}

TEST_F(ControllerVariantsTest, ADisplayUnitsScaleMultipliesItsModelsAndMarksHideAndShowIt) {
    CVeskDataBase* unit = MakeUnit(22, 41);
    auto& display = static_cast<CVeskModuleActionMotNodeDisplay&>(*unit->GetActionModule());
    VariantModel model;
    display.UpdateModel(&model);
    EXPECT_EQ(model.m_scalePercent, 100); // no body-model record: 1.0
    display.Reserved45(2);
    display.UpdateModel(&model);
    EXPECT_EQ(model.m_scalePercent, 200);
    display.Reserved45(0.5f);
    display.UpdateModel(&model);
    EXPECT_EQ(model.m_scalePercent, 50);

    const std::int32_t id = unit->GetStatusModule()->GetId();
    Actors().SetMarkBits(id, 0x13);
    display.BeginFrame();
    EXPECT_TRUE(unit->GetStatusModule()->TestState(0x35080));
    EXPECT_EQ(Actors().GetMarkWord(id), 0);
    Actors().SetMarkBits(id, 0x20);
    display.BeginFrame();
    EXPECT_FALSE(unit->GetStatusModule()->TestState(0x35080));
}

TEST_F(ControllerVariantsTest, RankAndFileUnitsChooseTheirNodeByInputAndPlayOnTheGlobalClock) {
    LoadNodes();
    VariantInput input;
    VariantModel model;
    CVeskDataBase* units[2] = {MakeUnit(20, 50), MakeUnit(20, 51)};
    for (CVeskDataBase* unit : units) {
        ASSERT_NE(unit, nullptr);
        auto& action = static_cast<CVeskModuleActionMotNodeUnMoved&>(*unit->GetActionModule());
        action.SetNodeSet(&m_set);
        action.m_input = &input;
        action.m_model = &model;
        action.StartNodeById(0, 0.0f);
    }
    auto& first = static_cast<CVeskModuleActionMotNodeUnMoved&>(*units[0]->GetActionModule());
    struct Case {
        float angle;
        std::uint64_t buttons;
        std::int32_t node;
    };
    for (const Case c : {Case{1.0f, 0, 14}, Case{6.2831855f, 1ull << 16, 2}, Case{6.2831855f, 0, 0}}) {
        input.angle = c.angle;
        input.buttons = c.buttons;
        EXPECT_EQ(first.ChooseIdleNode(), c.node);
        model.holding = MotionOf(0) == MotionOf(c.node) ? nullptr : MotionOf(0);
        first.Update(0);
        EXPECT_EQ(first.GetCurrentNodeId(), c.node);
        model.holding = MotionOf(c.node);
        units[0]->GetStatusModule()->ClearState(1ull << 19);
        first.Update(0); // the figure plays it: nothing changes
        EXPECT_FALSE(units[0]->GetStatusModule()->TestState(1ull << 19));
    }
    // Both play at the global clock, whatever their own clocks say.
    GetActionTimeState().accumulatedTime = 123.0f;
    VariantMotion a, b;
    first.m_actionClock = 5.0f;
    first.ApplyMotion(&a, false);
    units[1]->GetActionModule()->ApplyMotion(&b, false);
    ASSERT_EQ(a.clocks.size(), 1u);
    ASSERT_EQ(b.clocks.size(), 1u);
    EXPECT_EQ(a.clocks[0], 123.0f);
    EXPECT_EQ(b.clocks[0], 123.0f);
    EXPECT_TRUE(a.looped);
    // A link with a condition never passes; marks 4 then 5 hide and show again.
    EXPECT_FALSE(first.TestLinkConditions(m_set.GetEntryTransition(*m_set.GetMotion(0), 0), false));
    const std::int32_t id = units[0]->GetStatusModule()->GetId();
    Actors().SetMarkBits(id, 0x10);
    first.BeginFrame();
    EXPECT_TRUE(units[0]->GetStatusModule()->TestState(0x35080));
    Actors().SetMarkBits(id, 0x20);
    first.BeginFrame();
    EXPECT_FALSE(units[0]->GetStatusModule()->TestState(0x35080));
}


TEST_F(ControllerVariantsTest, TheOnlyMoveControllerAnswersMovementAndTurnsWithinItsNodesRate) {
    LoadTurningNodes();
    CVeskModuleStatusUnitCommon status;
    status.SetIdentity(nullptr, 20, 60, 0);
    VariantInput input;
    CVeskModulePositionBase position;
    CVeskModuleActionMotNodeOnlyMove mover;
    mover.m_status = &status;
    mover.m_input = &input;
    mover.SetNodeSet(&m_set);
    mover.StartNode(14);
    mover.AdvanceTime(1.0f);
    EXPECT_TRUE(mover.QueryNodeAttribute(4));
    EXPECT_FALSE(mover.QueryNodeAttribute(5));
    input.angle = 1.0f;
    EXPECT_FALSE(mover.QueryNodeAttribute(4));
    EXPECT_TRUE(mover.QueryNodeAttribute(5));
    EXPECT_FALSE(mover.QueryNodeAttribute(6));
    mover.UpdatePositionPre(&position);
    EXPECT_NEAR(position.m_rotation.y, 0.15707964f, 1e-6f);
    EXPECT_FALSE(mover.EvaluateCondition(3, 0, true));
}

// The position module's wall step (slot 31) as the turns reach it.
class WallStepPosition : public CVeskModulePositionBase {
public:
    void RotateMoveTarget(float angle) override { turns.push_back(angle); }
    std::vector<float> turns;
};

// A rank-and-file unit hands its turn to the position module's wall step; the
// move-only relative turns without it.
TEST_F(ControllerVariantsTest, ARankAndFileTurnGoesToTheWallStepAndTheMoveOnlyTurnDoesNot) {
    LoadTurningNodes();
    CVeskModuleStatusUnitCommon status;
    status.SetIdentity(nullptr, 20, 61, 0);
    VariantInput input;
    CVeskModuleActionMotNodeUnMoved unit;
    CVeskModuleActionMotNodeOnlyMove mover;
    for (CVeskModuleActionMotNodeCommon* c : {static_cast<CVeskModuleActionMotNodeCommon*>(&unit),
                                              static_cast<CVeskModuleActionMotNodeCommon*>(&mover)}) {
        c->m_status = &status;
        c->m_input = &input;
        c->SetNodeSet(&m_set);
        c->AdvanceTime(1.0f);
    }
    unit.StartNodeById(14, 0.0f);
    mover.StartNode(14);
    WallStepPosition a, b;
    unit.UpdatePositionPre(&a); // no move angle: no turn
    EXPECT_TRUE(a.turns.empty());
    input.angle = 1.0f;
    unit.UpdatePositionPre(&a);
    ASSERT_EQ(a.turns.size(), 1u);
    EXPECT_NEAR(a.turns[0], 0.15707964f, 1e-6f);
    EXPECT_NEAR(a.m_rotation.y, 0.15707964f, 1e-6f);
    mover.UpdatePositionPre(&b);
    EXPECT_TRUE(b.turns.empty());
    EXPECT_NEAR(b.m_rotation.y, 0.15707964f, 1e-6f);
    // Both clear their 32-byte record.
    std::uint8_t record[32];
    std::fill(std::begin(record), std::end(record), 0xEE);
    unit.Reserved56(record);
    for (const std::uint8_t byte : record) EXPECT_EQ(byte, 0);
}

} // namespace

namespace {

using FieldActionJobsThreaded = ControllerVariantsTest;

// The camp has talkers 100 and 101 selected; they look at the player-controlled unit
// 250, which is stepped before the jobs.
class CampJobsWorld : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actorIndex) const override { return actorIndex; }
    std::uint32_t GetCampMenuUnit() const override { return 100; }
    std::uint32_t GetCampSelectedUnit() const override { return 101; }
    bool GetTalkPartnerActor(std::int32_t* actorId) const override {
        *actorId = 250;
        return true;
    }
};

// Talkers, rank-and-file units and crowds of one node set share group 0 on both job
// threads while another thread raises their marks; each frame takes the marks in one
// step, so none is lost between the jobs' reads and the raising thread, and the
// talkers' facing limit is set once.
TEST_F(FieldActionJobsThreaded, TalkersRankAndFileAndCrowdsTakeMarksRaisedFromOutside) {
    ASSERT_TRUE(CreateWorkerThreadMgr());
    CampJobsWorld world;
    SetActionWorld(&world);
    LoadNodes();
    CVeskDataBase* partner = MakeUnit(0, 250);
    ASSERT_NE(partner, nullptr);
    partner->GetStatusModule()->SetState(1);
    for (std::int32_t id = 0; id < 100; ++id) {
        CVeskDataBase* unit = MakeUnit(20, id);
        ASSERT_NE(unit, nullptr);
        static_cast<CVeskModuleActionMotNodeUnMoved*>(unit->GetActionModule())->SetNodeSet(&m_set);
        unit->GetActionModule()->StartNodeById(0, 0.0f);
    }
    for (std::int32_t id = 100; id < 200; ++id) {
        CVeskDataBase* talker = MakeUnit(5, id);
        ASSERT_NE(talker, nullptr);
        static_cast<CVeskModuleActionMotNodeTalk*>(talker->GetActionModule())->SetNodeSet(&m_set);
        talker->GetActionModule()->StartNodeById(0, 0.0f);
    }
    for (std::int32_t id = 447; id < 547; ++id) {
        S_VESK_CREATE_REQUEST request;
        request.kind = 36;
        request.id = id;
        CVeskDataBase* crowd = Actors().CreateFromCrowdRequest(request);
        ASSERT_NE(crowd, nullptr);
        auto* action = static_cast<CVeskModuleActionMotMobInstance*>(crowd->GetActionModule());
        action->SetNodeSet(&m_set);
        action->SelectNode(14);
        static_cast<CVeskModuleStatusMob*>(crowd->GetStatusModule())->m_jointCount = 30;
    }
    std::atomic<bool> running{true};
    std::thread marker([&] {
        std::uint16_t bit = 0x10;
        while (running.load()) {
            for (std::int32_t id = 0; id < 100; ++id) Actors().SetMarkBits(id, bit);
            for (std::int32_t id = 100; id < 200; ++id) Actors().SetMarkBits(id, 0x42);
            for (std::int32_t id = 447; id < 547; ++id) Actors().SetMarkBits(id, bit);
            bit = bit == 0x10 ? 0x20 : 0x10;
        }
    });
    for (int frame = 0; frame < 20; ++frame) Actors().UpdateActionMultiMain(0);
    running = false;
    marker.join();
    // The marks left after the raising stopped: a last show brings every actor back.
    for (std::int32_t id = 0; id < 100; ++id) Actors().SetMarkBits(id, 0x20);
    for (std::int32_t id = 447; id < 547; ++id) Actors().SetMarkBits(id, 0x20);
    Actors().UpdateActionMultiMain(0);
    for (std::int32_t id = 100; id < 200; ++id) EXPECT_EQ(Actors().GetMarkWord(id) & 0x42, 0) << id;
    for (std::int32_t id : {0, 99, 447, 546}) {
        EXPECT_EQ(Actors().GetMarkWord(id), 0) << id;
        EXPECT_FALSE(Actors().GetActor(id)->GetStatusModule()->TestState(0x35080)) << id;
    }
    // The two selected talkers look at the partner; the others look ahead.
    EXPECT_EQ(Actors().GetActor(100)->GetModelModule()->m_lookSet[2], 1);
    EXPECT_EQ(Actors().GetActor(101)->GetModelModule()->m_lookSet[2], 1);
    EXPECT_EQ(Actors().GetActor(150)->GetModelModule()->m_lookSet[2], 0);
    EXPECT_NE(partner->GetModelModule()->m_layerFlags & 4u, 0u);
    SetActionWorld(nullptr);
    ShutdownWorkerThreadMgr();
}

} // namespace

namespace {

// The camp has army 70 (unit 70) selected; player 0's character is unit 3.
class TalkWorld : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actorIndex) const override { return actorIndex; }
    std::uint32_t GetCampMenuUnit() const override { return selected; }
    bool GetPlayerUnitSlot(std::uint32_t player, std::uint32_t* slot) const override {
        *slot = player == 0 ? 3u : 316u;
        return true;
    }
    bool GetTalkPartnerActor(std::int32_t* actorId) const override {
        *actorId = partner;
        return battle;
    }
    void PostDirectorEvent(std::int32_t actorId, std::int32_t kind, const CVeskMotionEntry* node) override {
        events.push_back({actorId, kind, node});
    }
    std::int32_t GetUnitTypeBaseFlag(const CUnitKey& /*key*/) const override { return baseFlag; }
    struct Event {
        std::int32_t actor;
        std::int32_t kind;
        const CVeskMotionEntry* node;
    };
    std::uint32_t selected = 70;
    bool battle = true;
    std::int32_t partner = 3;
    std::int32_t baseFlag = -1;
    std::vector<Event> events;
};

// What the talker's motion step tells the motion module of its sub-motion.
class SubMotionRecorder : public CVeskModuleMotionBase {
public:
    void FadeSubMotion(MotionHolder holder, float frames) override {
        calls.push_back(holder == nullptr ? "fade none" : "fade");
        fadeFrames = frames;
    }
    void StopSubMotionFade() override { calls.push_back("stop fade"); }
    void SetSubMotion(MotionHolder holder, float) override { calls.push_back(holder == nullptr ? "set none" : "set"); }
    std::vector<std::string> calls;
    float fadeFrames = -1.0f;
};

std::vector<std::uint32_t> g_talkConditionIds;
bool g_talkConditionStrict = false;
// Passes the multiples of 5 and notes each id asked.
bool TalkConditionHook(const CVeskModuleActionMotNode&, std::uint32_t id, std::uint32_t parameter, bool strict) {
    g_talkConditionIds.push_back(id);
    g_talkConditionStrict = strict;
    return parameter == 0xFFFFFFFFu && id % 5 == 0;
}

class TalkControllerTest : public ControllerVariantsTest {
protected:
    void SetUp() override {
        ControllerVariantsTest::SetUp();
        SetActionWorld(&m_world);
    }
    void TearDown() override {
        SetActionWorld(nullptr);
        ControllerVariantsTest::TearDown();
    }
    CVeskModuleActionMotNodeTalk& Talker(CVeskDataBase* actor) {
        return static_cast<CVeskModuleActionMotNodeTalk&>(*actor->GetActionModule());
    }
    // A talker of the id over the nodes of LoadNodes, at the node.
    CVeskModuleActionMotNodeTalk& TalkerAtNode(std::int32_t id, std::int32_t node) {
        CVeskModuleActionMotNodeTalk& talk = Talker(MakeUnit(5, id));
        LoadNodes();
        talk.SetNodeSet(&m_set);
        talk.StartNodeById(node, 0.0f);
        return talk;
    }
    TalkWorld m_world;
};

TEST_F(TalkControllerTest, ConditionIdsBelow153ArePresentOnATalkersLinks) {
    CVeskDataBase* talker = MakeUnit(5, 70);
    ASSERT_NE(talker, nullptr);
    struct Case {
        std::uint16_t id;
        bool present;
    };
    for (const Case c : {Case{3, true}, Case{142, true}, Case{152, true}, Case{153, false}, Case{0xFFFF, false}}) {
        std::uint8_t link[64] = {};
        link[0] = static_cast<std::uint8_t>(c.id);
        link[1] = static_cast<std::uint8_t>(c.id >> 8);
        EXPECT_EQ(Talker(talker).HasLinkCondition(link, 0), c.present) << c.id;
    }
}

TEST_F(TalkControllerTest, ASelectedTalkerTurnsSixDegreesAFrameTowardThePlayer) {
    CVeskDataBase* player = MakeUnit(0, 3);
    CVeskDataBase* talker = MakeUnit(5, 70);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(talker, nullptr);
    player->GetPositionModule()->SetPosition({1000.0f, 0.0f, 0.0f, 1.0f}); // at yaw 90 degrees
    CVeskModulePositionBase* p = talker->GetPositionModule();
    p->SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
    p->m_rotation.y = 0.0f;
    auto& talk = Talker(talker);
    talk.m_actionStep = 1.0f;
    int frames = 0;
    while (std::fabs(p->m_rotation.y - 1.5707964f) > 1e-4f && frames < 100) {
        const float before = p->m_rotation.y;
        talk.FaceSelectedTalker();
        EXPECT_LE(p->m_rotation.y - before, 0.10471976f + 1e-6f);
        ++frames;
    }
    EXPECT_EQ(frames, 15);
    // Not selected: it stays as it is.
    m_world.selected = 536;
    p->m_rotation.y = 0.0f;
    talk.FaceSelectedTalker();
    EXPECT_EQ(p->m_rotation.y, 0.0f);
}

TEST_F(TalkControllerTest, WithoutALiveHoldWindowTheDefaultHoldIsTakenOnce) {
    MotionCartridgeWriter w;
    const std::size_t n0 = w.AddNode({.motionNumber = 0});
    const std::size_t n1 = w.AddNode({.motionNumber = 1});
    fixtures::Bytes a(48, 0), b(48, 0);
    a[0] = 10; // frames 10..20
    a[4] = 20;
    a[2] = 1;
    b[0] = 0; // frames 0..5
    b[4] = 5;
    b[2] = 2;
    w.AddItem4(n0, a);
    w.AddItem4(n1, b);
    m_bytes = w.Build();
    ASSERT_TRUE(m_set.Read(m_bytes.data(), m_bytes.size(), CUnitKey{}));
    CVeskDataBase* talker = MakeUnit(5, 71);
    auto& talk = Talker(talker);
    talk.SetNodeSet(&m_set);
    talk.ResetHoldRecord();
    ASSERT_NE(talk.GetDefaultTalkHold(), nullptr);
    EXPECT_EQ(talk.GetDefaultTalkHold()[2], 1);
    talk.StartNodeById(1, 0.0f);
    talk.m_actionStep = 1.0f;
    talk.m_actionClock = 2.0f;
    talk.SelectHoldRecord();
    EXPECT_EQ(talk.GetTalkHold()[2], 2); // window 0..5 is live
    talk.m_actionClock = 30.0f;
    talk.SelectHoldRecord();
    EXPECT_EQ(talk.GetTalkHold(), talk.GetDefaultTalkHold());
    EXPECT_EQ(talk.GetPreviousTalkHold()[2], 2);
    talk.SelectHoldRecord(); // the same again: nothing changes
    EXPECT_EQ(talk.GetPreviousTalkHold()[2], 2);
}

TEST_F(TalkControllerTest, MarkBitSixOfATalkerOutsideThePlayersSidesOnlyClears) {
    auto& talk = TalkerAtNode(72, 2);
    CVeskDataBase* talker = talk.m_status->GetActor();
    const std::int32_t id = talker->GetStatusModule()->GetId();
    Actors().SetMarkBits(id, 0x40);
    talk.BeginFrame();
    EXPECT_EQ(Actors().GetMarkWord(id), 0);
    EXPECT_EQ(talk.GetCurrentNodeId(), 2);
    EXPECT_EQ(talk.GetNodeSet(), &m_set);
    Actors().SetMarkBits(id, 0x01);
    talk.BeginFrame();
    EXPECT_TRUE(talker->GetStatusModule()->TestState(0x75880));
}

TEST_F(TalkControllerTest, TheConditionSetHoldsTheConditionsBelow153ThatPass) {
    CVeskDataBase* talker = MakeUnit(5, 73);
    ASSERT_NE(talker, nullptr);
    g_talkConditionIds.clear();
    SetMotionNodeConditionHook(&TalkConditionHook);
    std::uint8_t set[32];
    std::fill(std::begin(set), std::end(set), 0xEE);
    Talker(talker).Reserved56(set);
    SetMotionNodeConditionHook(nullptr);
    // The table asks the hook up to 141, with input; 142..152 are present on a talker's
    // links but false, and nothing above 152 is asked.
    ASSERT_EQ(g_talkConditionIds.size(), 142u);
    EXPECT_EQ(g_talkConditionIds.back(), 141u);
    EXPECT_TRUE(g_talkConditionStrict);
    EXPECT_EQ(set[0], 0x21);  // 0 and 5
    EXPECT_EQ(set[1], 0x84);  // 10 and 15
    EXPECT_EQ(set[16], 0x84); // 130 and 135
    EXPECT_EQ(set[17], 0x10); // 140
    for (std::uint32_t i = 18; i < 32; ++i) EXPECT_EQ(set[i], 0) << i; // 145, 150, 155 clear
}

TEST_F(TalkControllerTest, ASpeedIndexIsTakenOnceAndItsVariantFollowsTheNode) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    w.AddNode({.motionNumber = 1});
    m_bytes = w.Build();
    ASSERT_TRUE(m_set.Read(m_bytes.data(), m_bytes.size(), CUnitKey{}));
    // Node 1 has header bit 14: no sub-motion at all.
    const_cast<std::uint8_t*>(m_set.GetMotion(1)->nodeRecord)[1] |= 0x40;
    CVeskDataBase* talker = MakeUnit(5, 74);
    auto& talk = Talker(talker);
    talk.SetNodeSet(&m_set);
    talk.StartNodeById(0, 0.0f);
    talk.m_requestFlags = 0;
    talk.m_stateFlags = 0;
    SubMotionRecorder motion;
    talk.ApplyMotion(&motion, false);
    EXPECT_TRUE(motion.calls.empty()); // no new index: no variant step

    talk.SetMotionSpeedIndex(4);
    EXPECT_NE(talk.m_stateFlags & (1ull << 54), 0u);
    talk.ApplyMotion(&motion, false);
    // No body record behind the unit: the variant is none, faded over common word 197.
    EXPECT_EQ(motion.calls, std::vector<std::string>{"fade none"});
    talk.UpdateFromMotion(nullptr);
    EXPECT_EQ(talk.m_stateFlags & (1ull << 54), 0u);
    talk.SetMotionSpeedIndex(4); // the same index again raises nothing
    EXPECT_EQ(talk.m_stateFlags & (1ull << 54), 0u);

    talk.StartNodeById(1, 0.0f);
    talk.m_requestFlags = 0;
    talk.SetMotionSpeedIndex(5);
    motion.calls.clear();
    talk.ApplyMotion(&motion, false);
    EXPECT_EQ(motion.calls, (std::vector<std::string>{"stop fade", "set none"}));
}

TEST_F(TalkControllerTest, TheSelectedTalkerLooksAtItsPartnerAndTheOthersLookAhead) {
    CVeskDataBase* player = MakeUnit(0, 3);
    CVeskDataBase* talker = MakeUnit(5, 70);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(talker, nullptr);
    player->GetPositionModule()->m_referencePoint = {100.0f, 0.0f, 100.0f, 1.0f};
    talker->GetPositionModule()->m_referencePoint = {0.0f, 0.0f, 0.0f, 1.0f};
    CVeskModuleModelBase& model = *talker->GetModelModule();
    Talker(talker).UpdateModel(&model);
    EXPECT_EQ(model.m_lookSet[2], 1);
    EXPECT_NEAR(model.m_lookAngles[2].y, 0.7853982f, 1e-6f); // 45 degrees to the partner
    EXPECT_NE(model.m_layerFlags & 4u, 0u);
    EXPECT_EQ(player->GetModelModule()->m_lookSet[2], 1);
    // No longer selected: the look is cleared.
    m_world.selected = 536;
    Talker(talker).UpdateModel(&model);
    EXPECT_EQ(model.m_lookSet[2], 0);
    // Without the battle data the selection is not asked: the talker faces the partner.
    m_world.battle = false;
    Talker(talker).UpdateModel(&model);
    EXPECT_EQ(model.m_lookSet[2], 1);
}

TEST_F(TalkControllerTest, EventFourCarriesTheTalkersCurrentNode) {
    auto& talk = TalkerAtNode(75, 2);
    talk.UpdateAfterInput(0);
    ASSERT_FALSE(m_world.events.empty());
    EXPECT_EQ(m_world.events.back().actor, talk.m_status->GetId());
    EXPECT_EQ(m_world.events.back().kind, 4);
    EXPECT_EQ(m_world.events.back().node, m_set.GetMotion(2));
}

// A player's scene-light node (category 6) hands the director its node, whose light list
// the director reads; any other node of a player ends the scene light; a unit nobody
// controls posts neither.
TEST_F(TalkControllerTest, APlayersSceneLightNodePostsItsNodeAndOtherNodesEndTheLight) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    const std::size_t lit = w.AddNode({.motionNumber = 1, .category = 6});
    w.AddSceneLight(lit, fixtures::SceneLightFields{});
    m_bytes = w.Build();
    ASSERT_TRUE(m_set.Read(m_bytes.data(), m_bytes.size(), CUnitKey{}));
    CVeskDataBase* unit = MakeUnit(0, 3);
    ASSERT_NE(unit, nullptr);
    auto& action = static_cast<CVeskModuleActionMotNode&>(*unit->GetActionModule());
    action.SetNodeSet(&m_set);
    const auto kinds = [this] {
        std::vector<std::int32_t> out;
        for (const TalkWorld::Event& e : m_world.events) out.push_back(e.kind);
        return out;
    };
    struct Case {
        const char* what;
        std::int32_t node;
        bool player;
        std::vector<std::int32_t> kinds;
    };
    for (const Case& c : {Case{"a player's scene-light node", 1, true, {2}}, Case{"a player's other node", 0, true, {3}},
                          Case{"nobody's scene-light node", 1, false, {}}}) {
        action.StartNodeById(c.node, 0.0f);
        action.m_requestFlags = 0;
        action.m_stateFlags = 0;
        if (c.player) unit->GetStatusModule()->SetState(1);
        else unit->GetStatusModule()->ClearState(1);
        m_world.events.clear();
        action.PostDirectorEvents();
        EXPECT_EQ(kinds(), c.kinds) << c.what;
        if (c.kinds == std::vector<std::int32_t>{2}) {
            EXPECT_EQ(m_world.events[0].node, m_set.GetMotion(1)) << c.what;
            EXPECT_EQ(m_world.events[0].node->sceneLights.count, 1) << c.what;
        }
    }
}

// Units of monster types (base flag 1 or 2) keep their model value; the others take
// common word 303 while request bit 47 is set.
TEST_F(TalkControllerTest, ADisplayUnitOfAMonsterTypeKeepsItsModelValue) {
    CVeskDataBase* unit = MakeUnit(22, 42);
    ASSERT_NE(unit, nullptr);
    auto& display = static_cast<CVeskModuleActionMotNodeDisplay&>(*unit->GetActionModule());
    VariantModel model;
    struct Case {
        std::int32_t baseFlag;
        bool set;
    };
    for (const Case c : {Case{-1, true}, Case{0, true}, Case{1, false}, Case{2, false}, Case{4, true}}) {
        m_world.baseFlag = c.baseFlag;
        model.m_modelValueA = 77;
        display.m_requestFlags |= 1ull << 47;
        display.UpdateModel(&model);
        EXPECT_EQ(model.m_modelValueA != 77, c.set) << c.baseFlag;
    }
}

} // namespace
