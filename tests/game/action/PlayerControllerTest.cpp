// The party characters' ruler trip over one node set: approach, choice, flight and
// landing, the miss trip's rise and return, a set without a choice node, and the
// path's time in seconds.
#include "game/action/actions/PlayerController.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/MotionCartridge.h"
#include "game/data/GameParameterBlocks.h"
#include "tests/game/action/ActorFixture.h"
#include "tools/fixtures/MotionCartridgeWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The stage's travel height 1000 and its stone at (0, 1000, 2000); the ruler view is
// ready and the HUD's panel answers the destination a test sets.
class RulerWorld : public IActionWorld {
public:
    // Answers true whatever unit is asked about, so a single world serves each character the tests
    // make.
    bool IsRulerView(std::uint32_t) const override { return true; }
    bool HasRulerPanel() const override { return true; }
    bool IsRulerPanelOpen() const override { return open; }
    void OpenRulerPanel() override { open = true; }
    void CloseRulerPanel() override { open = false; }
    void StartRulerDestinationChoice() override { calls.push_back("choose"); }
    // The point is written even while the answer is false, so a caller has to go by the return
    // value. Its y of 0 matches the ground height of RulerStage, which lets a flight to it end in
    // a landing.
    bool GetRulerDestination(Vector4* destination) const override {
        *destination = {3000.0f, 0.0f, 2000.0f, 1.0f};
        return chosen;
    }
    bool IsRulerMissMode() const override { return miss; }
    void SetGlobalLightScale(float scale) override { light = scale; }
    void SetStageRulerDisplay(bool on) override { calls.push_back(on ? "display on" : "display off"); }
    // The stone's y equals the travel height, so an approach that ends at the stone also ends at y
    // 1000.
    bool GetStageRulerData(float* height, Vector4* stone) const override {
        *height = 1000.0f;
        *stone = {0.0f, 1000.0f, 2000.0f, 1.0f};
        return true;
    }
    void EndRulerView(std::uint32_t) override { calls.push_back("end view"); }
    // Only the type is kept, so the tests can compare plain strings such as "shake 7".
    void Shake(std::uint32_t, std::int32_t type, const Vector4&, float, bool) override {
        calls.push_back("shake " + std::to_string(type));
    }
    void ShowTextId(std::int32_t text) override { calls.push_back("text " + std::to_string(text)); }

    bool open = false;
    bool chosen = false;
    bool miss = false;
    float light = 1.0f;
    // Calls in the order they came. The tests look at the last entry, so recording a further kind
    // of call here can change what they see.
    std::vector<std::string> calls;
};

// A flat stage of ordinary areas at height 0.
class RulerStage : public IActionStage {
public:
    bool IsAreaKind14(const Vector4&) const override { return false; }
    // The two out-pointers are left unwritten; only the returned height counts.
    float GetGroundHeight(const Vector4&, Vector4*, std::int32_t*) const override { return 0.0f; }
};

class PlayerControllerTest : public ActionSystemTest {
protected:
    // The parameter blocks must exist before block 2 is fetched, and its values must be in place
    // before a trip reads them. GetBlock hands out const data, hence the cast.
    void SetUp() override {
        ActionSystemTest::SetUp();
        InitActionSystem();
        GameParameterBlocks::Create();
        std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        // These entries count hundredths of a second: 100 is 1 s, or 60 steps of 1/60 s, and 50 is
        // 0.5 s, or 30 steps.
        common[293] = 100; // approach and flight: 1 second
        common[298] = 50;  // the miss trip: half a second each way
        common[296] = 50;
        common[297] = 50;
        common[12] = 1000;
        SetActionWorld(&m_world);
        SetActionStage(&m_stage);
    }
    // The stage and world are members of this fixture, so the global pointers to them are cleared
    // before the fixture goes away. The base class is torn down last, mirroring SetUp.
    void TearDown() override {
        SetActionStage(nullptr);
        SetActionWorld(nullptr);
        Actors().ClearRequests();
        GameParameterBlocks::Destroy();
        ActionSystemTest::TearDown();
    }
    // Node 0 and the travel nodes 1 (9), 2 (10), 3 (11), 4 (12), 5 (53), 6 (54).
    CVeskModuleActionMotNodePlayer& Character(bool withChoice) {
        fixtures::MotionCartridgeWriter w;
        w.AddNode({.motionNumber = 0});
        const std::uint8_t categories[] = {9, 10, 11, 12, 53, 54};
        for (std::int16_t i = 0; i < 6; ++i) {
            // Leaving out category 10 does not renumber the motions: category 11 still gets motion
            // 3. The approach node is added earlier, so it remains node 1 either way.
            if (!withChoice && categories[i] == 10) continue;
            w.AddNode({.motionNumber = static_cast<std::int16_t>(i + 1), .category = categories[i]});
        }
        m_bytes = w.Build();
        EXPECT_TRUE(m_set.Read(m_bytes.data(), m_bytes.size(), CUnitKey{}));
        m_actor = MakeUnit(0, 20);
        m_actor->GetStatusModule()->SetState(1); // the player's side
        // The cast is unchecked and holds only while MakeUnit(0, 20) gives an actor whose action
        // module is the player's.
        auto& action = static_cast<CVeskModuleActionMotNodePlayer&>(*m_actor->GetActionModule());
        action.SetNodeSet(&m_set);
        // The scan needs the node set in place, since GetRulerNode answers from the travel nodes
        // found in it.
        action.ScanRulerNodes();
        action.StartNodeById(1, 0.0f);
        // Requests raised while starting the node are dropped, so the first Frame begins without
        // them.
        action.m_requestFlags = 0;
        // Trips start at the origin unless a test moves the actor before its first Frame.
        m_actor->GetPositionModule()->SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
        return action;
    }
    // One frame of the trip's steps at the step.
    void Frame(CVeskModuleActionMotNodePlayer& action, float step) {
        CVeskModulePositionBase* p = m_actor->GetPositionModule();
        // The step is set first because the calls below work from it. A step of 1.0 stands for
        // 1/60 s.
        action.m_actionStep = step;
        action.Update(0);
        action.UpdatePositionMain(p);
        action.UpdatePositionPost(p);
        action.UpdateFromMotion(&m_motion);
    }

    RulerWorld m_world;
    RulerStage m_stage;
    // Declared before m_set, so the bytes are destroyed after the node set that was read from
    // them.
    fixtures::Bytes m_bytes;
    CVeskMotionCartridgeData m_set;
    CVeskModuleMotionBase m_motion;
    CVeskDataBase* m_actor = nullptr;
};

// The loops stop at 200 frames, so a trip that gets stuck fails an expectation instead of hanging
// the run.
TEST_F(PlayerControllerTest, ATripApproachesTheStoneChoosesFliesAndLands) {
    CVeskModuleActionMotNodePlayer& action = Character(true);
    EXPECT_EQ(action.GetRulerNode(CVeskModuleActionMotNodePlayer::kApproach), 1);
    EXPECT_EQ(action.GetRulerNode(CVeskModuleActionMotNodePlayer::kAfterReturn), 6);
    CVeskModulePositionBase* p = m_actor->GetPositionModule();
    int frames = 0;
    while (action.GetCurrentNodeId() == 1 && frames < 200) {
        Frame(action, 1.0f);
        ++frames;
    }
    // 60 steps of 1/60 s fall short of 1.0 in single precision: the 61st ends the path,
    // and the next frame's step sees it.
    EXPECT_EQ(frames, 62);
    EXPECT_EQ(action.GetCurrentNodeId(), 2);
    EXPECT_TRUE(m_world.open);
    // The light is dimmed for the choice and must be back at 1.0 after the landing.
    EXPECT_FLOAT_EQ(m_world.light, 0.01f);
    EXPECT_NEAR(p->GetPosition().z, 2000.0f, 1.0f); // at the stone
    EXPECT_NEAR(p->GetPosition().y, 1000.0f, 1.0f);
    ASSERT_FALSE(m_world.calls.empty());
    EXPECT_EQ(m_world.calls.back(), "choose");

    // Until now the panel had no answer, which held the trip in node 2. One frame with an answer
    // must start the flight.
    m_world.chosen = true;
    Frame(action, 1.0f);
    EXPECT_EQ(action.GetCurrentNodeId(), 3);
    ASSERT_TRUE(action.GetPath().IsRunning());
    frames = 0;
    while (action.GetCurrentNodeId() == 3 && frames < 200) {
        Frame(action, 1.0f);
        ++frames;
        if (frames == 61) {
            // Past its duration the flight is placed on its end, falling to just below it.
            EXPECT_NEAR(p->GetPosition().x, 3000.0f, 1e-2f);
            EXPECT_EQ(p->GetPosition().y, 0.0f);
        }
    }
    // 61 steps use up the flight's second, which leaves at most two more frames for the change to
    // the landing node.
    EXPECT_LE(frames, 63);
    EXPECT_EQ(action.GetCurrentNodeId(), 4); // touching the ground: the landing
    EXPECT_FALSE(m_world.open);
    EXPECT_FLOAT_EQ(m_world.light, 1.0f);
    EXPECT_EQ(m_world.calls.back(), "display off");
}

TEST_F(PlayerControllerTest, AMissTripRisesAndComesBackWhereItBegan) {
    m_world.miss = true;
    CVeskModuleActionMotNodePlayer& action = Character(true);
    m_actor->GetPositionModule()->SetPosition({500.0f, 0.0f, 700.0f, 1.0f});
    // Half a second is 30 steps; the limit of 32 leaves one for rounding and one for the frame
    // that notices the end.
    for (int i = 0; i < 32 && action.GetCurrentNodeId() == 1; ++i) Frame(action, 1.0f);
    EXPECT_EQ(action.GetCurrentNodeId(), 5);
    // Exact comparison works because the start is stored as it was, not computed.
    EXPECT_EQ(action.GetSavedPosition().x, 500.0f);
    EXPECT_EQ(action.GetSavedPosition().z, 700.0f);
    ASSERT_FALSE(m_world.calls.empty());
    EXPECT_EQ(m_world.calls.back(), "shake 7");
    for (int i = 0; i < 80 && action.GetCurrentNodeId() == 5; ++i) Frame(action, 1.0f);
    EXPECT_EQ(action.GetCurrentNodeId(), 6);
    EXPECT_EQ(m_world.calls.back(), "text 3622");
    EXPECT_NEAR(m_actor->GetPositionModule()->GetPosition().x, 500.0f, 1e-2f);
}

TEST_F(PlayerControllerTest, WithoutAChoiceNodeTheApproachEndsInNodeZero) {
    CVeskModuleActionMotNodePlayer& action = Character(false);
    EXPECT_EQ(action.GetRulerNode(CVeskModuleActionMotNodePlayer::kChoose), -1);
    // 70 frames leave room beyond the 62 that the full approach takes.
    for (int i = 0; i < 70 && action.GetCurrentNodeId() == 1; ++i) Frame(action, 1.0f);
    EXPECT_EQ(action.GetCurrentNodeId(), 0);
}

TEST_F(PlayerControllerTest, PathTimeRunsInSecondsByTheActionStep) {
    CVeskModuleActionMotNodePlayer& action = Character(true);
    Frame(action, 2.0f); // builds the path and advances it
    // The first frame already counts: two steps of 1/60 s give 2/60, and the second frame adds the
    // same again.
    EXPECT_FLOAT_EQ(action.GetPath().clock.elapsed, 2.0f / 60.0f);
    Frame(action, 2.0f);
    EXPECT_FLOAT_EQ(action.GetPath().clock.elapsed, 4.0f / 60.0f);
}

} // namespace
