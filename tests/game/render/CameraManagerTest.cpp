// The camera manager's modules per view, the module base's commit, transition, shake
// and steering, the collision correction, the camera path and the fly-through.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/battle/BattleEnv.h"
#include "game/data/CameraPathFixData.h"
#include "game/data/GameOptions.h"
#include "game/data/GameParameterBlocks.h"
#include "game/render/CameraBattle.h"
#include "game/data/SaveDataManager.h"
#include "game/render/CameraCollision.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraMath.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/RealTimeUpdater.h"
#include "source/system/Random.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/StoredRecords.h"
#include "tools/fixtures/ShakePresetTableWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The shake presets as the director's camera table holds them: seven words a type.
void LoadShakePresets(const SShakePreset* presets, std::uint32_t count) {
    std::vector<fixtures::ShakePresetRow> rows;
    for (std::uint32_t i = 0; i < count; ++i) {
        const SShakePreset& p = presets[i];
        rows.push_back({p.pitchAmplitude, p.pitchDecay, p.yawAmplitude, p.yawDecay, p.rollAmplitude, p.rollFrames,
                        p.zoomAmplitude});
    }
    const fixtures::Bytes bytes = fixtures::WriteShakePresetTable(rows);
    ASSERT_TRUE(CViewSceneDirector::GetInstance()->GetTables().LoadCameraRecords14From(bytes.data(), bytes.size()));
}

constexpr float kDegree = 3.14159265f / 180.0f;
const Vector4 kLookAt{1000.0f, 100.0f, 1000.0f, 1.0f};
const Vector4 kEye{1000.0f, 300.0f, 0.0f, 1.0f};

CCameraCtlFixData CameraRecord(std::int16_t id, std::uint16_t time, std::int16_t next, std::int16_t a, std::int16_t b,
                               std::int16_t c, std::int16_t d) {
    CCameraCtlFixData record{};
    record.Reset();
    record.id = id;
    record.time = time;
    record.nextId = next;
    record.distances[0] = a;
    record.distances[1] = b;
    record.distances[2] = c;
    record.distances[3] = d;
    for (auto& angle : record.angles) angle[0] = angle[1] = 0;
    return record;
}

// A camera manager begun over a view manager whose view 0 looks at kLookAt from kEye.
class CameraManagerTest : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 8u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        (void)SetFrameStep(1);
        CViewManager::Create();
        ASSERT_NE(CViewManager::Get(), nullptr);
        CViewSceneDirector::Create();
        CCameraManager::Create();
        Camera().Begin();
        SetRandomState(3);
        View().SetEye(kEye);
        View().SetTarget(kLookAt);
        View().ComputeOrbitAngles();
        View().Update(true);
    }
    void TearDown() override {
        SetCameraStageQueries(SCameraStageQueries{});
        SetCameraActorHooks(SCameraActorHooks{});
        if (CCameraManager::Get() != nullptr) Camera().End();
        CCameraManager::Destroy();
        CViewSceneDirector::Destroy();
        CAllCameraCtlFixData::Destroy();
        CViewManager::Destroy();
        (void)SetFrameStep(1);
        SystemHeap::Reset();
        std::free(m_heap);
    }
    static CCameraManager& Camera() { return *CCameraManager::Get(); }
    static CView& View() { return *CViewManager::Get()->GetView(0); }
    static CViewModuleBase& Module() { return *Camera().GetModule(0); }
    // View 0 with an active module of the type.
    static void Activate(std::int32_t type, std::uint8_t keepView = 1) {
        Camera().WriteRequest(0, type, keepView);
        UpdateCameraManager();
        ASSERT_EQ(Camera().GetCurrentType(0), type);
    }
    void* m_heap = nullptr;
};

TEST_F(CameraManagerTest, TheStepSwitchesOncePerRequestAndTheLastRequestWins) {
    EXPECT_EQ(Camera().GetCurrentType(0), CCameraManager::kNone);
    Camera().RequestTalkView(0);
    Camera().RequestNormalView(0, 1);
    EXPECT_TRUE(Camera().IsNormalViewRequested(0));
    UpdateCameraManager();
    EXPECT_TRUE(Camera().IsNormalView(0)) << "the later request";
    EXPECT_EQ(Camera().GetRequestedType(0), CCameraManager::kNone);
    EXPECT_EQ(Camera().GetPreviousType(0), CCameraManager::kNone) << "no module before";

    // A request for the active type recreates it: its running shake goes with it.
    SShakePreset preset;
    preset.pitchAmplitude = 100;
    preset.pitchDecay = 50;
    LoadShakePresets(&preset, 1);
    Camera().Shake(0, 0, kLookAt, 0.0f, 0);
    ASSERT_TRUE(Camera().IsShaking(0));
    Camera().RequestNormalView(0, 1);
    UpdateCameraManager();
    EXPECT_TRUE(Camera().IsNormalView(0));
    EXPECT_FALSE(Camera().IsShaking(0));

    // A fly-through over the normal camera, then a ruler camera: the previous type
    // still names the normal camera.
    Camera().WriteRequest(0, CCameraManager::kFlyThrough, 1);
    EXPECT_FALSE(Camera().IsFlyThroughFinished(0)) << "requested, not yet created";
    UpdateCameraManager();
    EXPECT_TRUE(Camera().IsFlyThroughView(0));
    EXPECT_EQ(Camera().GetPreviousType(0), CCameraManager::kNormal);
    Camera().RequestRullerView(0);
    UpdateCameraManager();
    EXPECT_TRUE(Camera().IsRullerView(0));
    EXPECT_EQ(Camera().GetPreviousType(0), CCameraManager::kNormal);

    // Out of range types are no request; view 2 does not exist.
    Camera().WriteRequest(0, 12, 1);
    EXPECT_EQ(Camera().GetRequestedType(0), CCameraManager::kNone);
    Camera().RequestNormalView(2, 1);
    EXPECT_EQ(Camera().GetRequestedType(2), CCameraManager::kNone);
    EXPECT_EQ(Camera().GetViewEye(1)->x, 0.0f) << "view 1 has no module";
    EXPECT_EQ(Camera().GetViewEye(1)->w, 0.0f);
}

TEST_F(CameraManagerTest, ARequestBeforeBeginIsConsumedWithoutAModuleAndEndRestoresAHeldFrameStep) {
    Camera().End();
    Camera().RequestNormalView(0, 1);
    UpdateCameraManager();
    EXPECT_EQ(Camera().GetCurrentType(0), CCameraManager::kNone);
    EXPECT_EQ(Camera().GetRequestedType(0), CCameraManager::kNone) << "consumed";

    Camera().Begin();
    Activate(CCameraManager::kNormal);
    // The motion camera held the step at 2, keeping 1 to restore.
    *Camera().GetSlowMotionWord() = (1u << 4) | 1u;
    (void)SetFrameStep(2);
    Camera().End();
    EXPECT_EQ(GetFrameStep(), 1u);
    EXPECT_EQ(*Camera().GetSlowMotionWord(), 0u);
    EXPECT_EQ(Camera().GetCurrentType(0), CCameraManager::kNone);
    EXPECT_EQ(Camera().GetFrameStep(0), 1.0f);
}

// Attenuated by the distance from the view's eye: 1 up to 300, 0.55 at 1650, 0.1 at
// 3000, nothing beyond.
TEST_F(CameraManagerTest, AnAttenuatedShakeWeakensWithTheDistanceFromTheEye) {
    SShakePreset preset;
    preset.pitchAmplitude = 100;
    preset.pitchDecay = 50;
    LoadShakePresets(&preset, 1);
    struct Case {
        float distance;
        float factor;
    };
    for (const Case c : {Case{300.0f, 1.0f}, Case{100.0f, 1.0f}, Case{1650.0f, 0.55f}, Case{3000.0f, 0.1f}, Case{3000.01f, 0.0f}}) {
        SCOPED_TRACE(c.distance);
        Activate(CCameraManager::kNormal);
        Camera().Shake(0, 0, Vector4{kEye.x, kEye.y, kEye.z + c.distance, 1.0f}, 0.0f, 1);
        EXPECT_EQ(Camera().IsShaking(0), c.factor > 0.0f);
        EXPECT_NEAR(Module().shakePitch.amplitude, c.factor * kDegree, 1e-7f);
    }
    Camera().Shake(1, 0, kLookAt, 0.0f, 0);
    EXPECT_FALSE(Camera().IsShaking(1)) << "view 1 has no module";
}

TEST_F(CameraManagerTest, TheGuardedSettersRefuseNumbersThatAreNotAndViewsStraightDown) {
    Activate(CCameraManager::kNormal);
    CViewModuleBase& m = Module();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m.SetEyeTarget(Vector4{nan, 0.0f, 0.0f, 1.0f}, kLookAt);
    EXPECT_EQ(m.eye.x, kEye.x);
    m.SetEye(Vector4{kLookAt.x, 900.0f, kLookAt.z, 1.0f});
    EXPECT_EQ(m.eye.y, kEye.y) << "straight above the look-at";
    m.SetTarget(Vector4{kEye.x, 0.0f, kEye.z + 1e-6f, 1.0f});
    EXPECT_EQ(m.lookAt.z, kLookAt.z);
    EXPECT_FALSE(SetViewEye(View(), Vector4{kLookAt.x, 5.0f, kLookAt.z, 1.0f}));
    // The commit falls back to the committed points when the module's are unsound.
    m.eye = Vector4{nan, nan, nan, 1.0f};
    m.Apply();
    EXPECT_EQ(View().eye.y, kEye.y);
    EXPECT_EQ(m.eye.x, kEye.x);
}

// The committed view puts its look-at point at the centre of the virtual screen.
TEST_F(CameraManagerTest, TheCommitPutsTheLookAtAtTheScreenCentre) {
    Activate(CCameraManager::kNormal);
    Module().SetEyeTarget(Vector4{200.0f, 700.0f, 300.0f, 1.0f}, Vector4{900.0f, 50.0f, 1200.0f, 1.0f});
    Module().Apply();
    const Vector4& p = Module().lookAt;
    const Matrix44& m = View().m_worldToScreen;
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    EXPECT_NEAR(x / w, 960.0f, 0.5f);
    EXPECT_NEAR(y / w, 540.0f, 0.5f);
    EXPECT_EQ(Camera().GetCommittedEye(0)->x, View().eye.x);
    EXPECT_EQ(Camera().GetCommittedEye(0)->z, View().eye.z);
}

// 20 frames at frame step 2 end after 11 calls (counter 22 > 20); a length of 0 at
// the first.
TEST_F(CameraManagerTest, ATransitionRunsItsLengthAtEachFrameStep) {
    struct Case {
        std::uint32_t frameStep, length, calls;
    };
    for (const Case c : {Case{1, 20, 21}, Case{2, 20, 11}, Case{3, 20, 7}, Case{2, 0, 1}}) {
        SCOPED_TRACE(c.frameStep * 100 + c.length);
        (void)SetFrameStep(c.frameStep);
        Activate(CCameraManager::kNormal);
        CViewModuleBase& m = Module();
        m.StartTransition(1, 1, c.length, 0);
        std::uint32_t calls = 0;
        while ((m.flags & CViewModuleBase::kTransition) != 0 && calls < 100) {
            ASSERT_TRUE(m.StepTransition());
            ++calls;
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(Camera().IsViewModuleFlagged(0));
    }
    // Half-way the points lie half-way between the committed ones and the wanted ones.
    (void)SetFrameStep(1);
    Activate(CCameraManager::kNormal);
    CViewModuleBase& m = Module();
    m.StartTransition(1, 1, 20, 0);
    EXPECT_TRUE(Camera().IsViewModuleFlagged(0));
    for (int i = 0; i < 10; ++i) {
        m.eye = Vector4{kEye.x + 200.0f, kEye.y, kEye.z, 1.0f};
        (void)m.StepTransition();
    }
    EXPECT_NEAR(m.eye.x, kEye.x + 100.0f, 1e-3f);
}

// Decay 50 halves the amplitude a frame and ends with the eye where it began; a
// constant shake closes at its 31st step (16th at frame step 2); a weaker shake leaves
// a stronger one.
TEST_F(CameraManagerTest, ShakesDecayOrRunTheirFramesAndAWeakerOneLeavesAStrongerOne) {
    SShakePreset presets[2];
    presets[0].pitchAmplitude = 100;
    presets[0].pitchDecay = 50;
    presets[1].yawAmplitude = 100;
    presets[1].zoomAmplitude = 200;
    LoadShakePresets(presets, 2);
    Activate(CCameraManager::kNormal);
    CViewModuleBase& m = Module();
    m.StartShake(2, 0.0f, 1.0f);
    EXPECT_FALSE(m.IsShaking()) << "no preset of type 2";
    m.StartShake(0, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(m.shakePitch.amplitude, kDegree);
    EXPECT_FLOAT_EQ(m.shakePitch.decay, 0.5f);
    // Through the manager's step: the picture moves, then comes back.
    bool moved = false;
    for (int frame = 1; frame <= 11; ++frame) {
        UpdateCameraManager();
        moved = moved || std::fabs(View().eye.y - kEye.y) > 0.1f;
    }
    EXPECT_TRUE(moved) << "the shake turns the view's eye";
    EXPECT_FALSE(Camera().IsShaking(0)) << "2^-11 degrees is idle";
    EXPECT_EQ(Module().shakePitch.offset, 0.0f);
    EXPECT_NEAR(View().eye.y, kEye.y, 0.01f);
    EXPECT_NEAR(View().eye.z, kEye.z, 0.01f);

    // Constant for 30 frames: the zoom is 0 at the first step and its amplitude where 15
    // frames remain.
    Activate(CCameraManager::kFlyThrough); // a module that passes its full distance
    CViewModuleBase& f = Module();
    f.StartShake(1, 30.0f, 1.0f);
    const Vector4 pivot = f.lookAt;
    const float reach = CameraDistance(f.eye, f.lookAt);
    for (int frame = 1; frame <= 31; ++frame) {
        const float fov = View().m_fieldOfViewDegrees;
        const bool ran = f.UpdateShake(pivot, reach);
        const float zoom = View().m_fieldOfViewDegrees - fov;
        if (frame == 1) {
            EXPECT_EQ(zoom, 0.0f);
        } else if (frame == 16) {
            EXPECT_NEAR(zoom, 2.0f * kDegree, 1e-5f);
        } else if (frame == 30) {
            EXPECT_EQ(f.shakeZoomTotal, 0.0f);
        }
        EXPECT_EQ(f.shakeYaw.amplitude > 0.0f, frame < 31) << frame;
        EXPECT_TRUE(ran) << frame;
    }
    EXPECT_FALSE(f.IsShaking());
    (void)SetFrameStep(2);
    Activate(CCameraManager::kFlyThrough);
    CViewModuleBase& g = Module();
    g.StartShake(1, 30.0f, 1.0f);
    for (int step = 1; step <= 15; ++step) (void)g.UpdateShake(g.lookAt, 500.0f);
    EXPECT_GT(g.shakeYaw.amplitude, 0.0f);
    (void)g.UpdateShake(g.lookAt, 500.0f);
    EXPECT_EQ(g.shakeYaw.amplitude, 0.0f);

    (void)SetFrameStep(1);
    Activate(CCameraManager::kFlyThrough);
    CViewModuleBase& h = Module();
    h.StartShake(1, 30.0f, 0.5f);
    (void)h.UpdateShake(h.lookAt, 500.0f);
    const float offset = h.shakeYaw.offset;
    h.StartShake(1, 40.0f, 0.25f);
    EXPECT_FLOAT_EQ(h.shakeYaw.amplitude, 0.5f * kDegree);
    EXPECT_EQ(h.shakeYaw.remaining, 29.0f);
    h.StartShake(1, 40.0f, 1.0f);
    EXPECT_FLOAT_EQ(h.shakeYaw.amplitude, kDegree);
    EXPECT_EQ(h.shakeYaw.remaining, 40.0f);
    EXPECT_EQ(h.shakeYaw.offset, offset);
}

// The curve (50, 85, 115) with dead zone 68: 70 gives m x 0.5 x 2/17, 100 gives
// m x 0.5, 115 and up m; with the alternative input (no dead zone) 121 gives 0.75 m.
TEST_F(CameraManagerTest, TheStickCurveAndTimedTurns) {
    InitPadManager();
    ASSERT_NE(CPadManager::Instance(), nullptr);
    Activate(CCameraManager::kNormal);
    CViewModuleBase& m = Module();
    struct Case {
        std::int32_t offset;
        bool alternative;
        float share;
    };
    const float m0 = 2.0f;
    for (const Case c : {Case{60, false, 0.0f}, Case{70, false, 0.5f * 2.0f / 17.0f}, Case{100, false, 0.5f},
                         Case{115, false, 1.0f}, Case{127, false, 1.0f}, Case{-100, false, -0.5f},
                         Case{121, true, 0.75f}}) {
        SCOPED_TRACE(c.offset);
        CPadManager::Instance()->SetAlternativeInput(c.alternative ? 1 : 0);
        PadRecord* pad = const_cast<PadRecord*>(CPadManager::Instance()->Record(0));
        pad->gameSticks[kStickRightX] = static_cast<std::uint32_t>(127 - c.offset);
        EXPECT_NEAR(m.GetStickRotationX(m0, 1), m0 * c.share, 1e-5f);
    }
    CPadManager::Instance()->SetAlternativeInput(0);

    // A yaw turn of 10 frames at frame step 2 ends in 5 calls and reaches its target.
    (void)SetFrameStep(2);
    Activate(CCameraManager::kNormal);
    CViewModuleBase& t = Module();
    t.yawTurnTarget = 0.5f;
    t.yawTurnRemaining = t.yawTurnLength = 10.0f;
    float delta = 0.0f;
    int calls = 0;
    while (!t.StepYawTurn(&delta, t.lookAt) && calls < 20) {
        t.OrbitEye(t.lookAt, &t.eye, delta, 0.0f);
        ++calls;
    }
    EXPECT_EQ(calls, 5);
    EXPECT_NEAR(std::atan2(t.lookAt.x - t.eye.x, t.lookAt.z - t.eye.z), 0.5f, 1e-4f);
    TermPadManager();
}

// The normal camera turns with the right stick: at full tilt 2.2 degrees a frame of the
// frame step about the look-at; released, 90 % of the stored step (at most 1 degree)
// keeps it turning, which alone does not count as the player's turn.
TEST_F(CameraManagerTest, TheStickTurnsTheNormalCameraWithInertia) {
    InitPadManager();
    PadRecord* pad = const_cast<PadRecord*>(CPadManager::Instance()->Record(0));
    const auto bearing = [] { return std::atan2(View().eye.x - View().target.x, View().eye.z - View().target.z); };
    for (const std::uint32_t frameStep : {1u, 2u, 3u}) {
        SCOPED_TRACE(frameStep);
        (void)SetFrameStep(frameStep);
        Activate(CCameraManager::kNormal);
        const float fs = static_cast<float>(frameStep);
        pad->gameSticks[kStickRightX] = 0; // full tilt
        float before = bearing();
        UpdateCameraManager();
        EXPECT_NEAR(std::fabs(WrapCameraAngle(bearing() - before)), 2.2f * kDegree * fs, 1e-4f);
        EXPECT_NE(Module().stateWord & (1u << 3), 0u) << "the player turned";
        EXPECT_NEAR(CameraDistance(View().eye, View().target), CameraDistance(kEye, kLookAt), 1e-2f) << "about the look-at";
        pad->gameSticks[kStickRightX] = kStickCentre;
        before = bearing();
        UpdateCameraManager();
        EXPECT_NEAR(std::fabs(WrapCameraAngle(bearing() - before)), 0.9f * kDegree, 1e-4f) << "inertia";
        EXPECT_EQ(Module().stateWord & (1u << 3), 0u);
        before = bearing();
        UpdateCameraManager();
        EXPECT_NEAR(std::fabs(WrapCameraAngle(bearing() - before)), 0.81f * kDegree, 1e-4f);
    }
    // The pitch stays inside the control record's elevation limits (-20 .. 55 degrees).
    (void)SetFrameStep(1);
    Activate(CCameraManager::kNormal);
    for (const std::uint32_t tilt : {0u, 255u}) {
        pad->gameSticks[kStickRightY] = tilt;
        for (int i = 0; i < 200; ++i) UpdateCameraManager();
        const float d = CameraDistance(View().eye, View().target);
        const float elevation = std::asin((View().eye.y - View().target.y) / d);
        EXPECT_GE(elevation, -20.0f * kDegree - 1e-3f) << tilt;
        EXPECT_LE(elevation, 55.0f * kDegree + 1e-3f) << tilt;
    }
    pad->gameSticks[kStickRightY] = kStickCentre;
    TermPadManager();
}

// The camera speed option scales the stick's turn: level n takes the camera block's entry
// n as a percentage, or entry 5 + n while the keyboard or the mouse moves the stick; a
// level outside 0..4 keeps the table's 2.2 degrees. Only the keyboard and mouse turns are
// counted as theirs.
TEST_F(CameraManagerTest, TheSpeedOptionPicksThePadOrTheKeyboardAndMouseSpeed) {
    InitPadManager();
    CSaveDataManager::Create();
    GameParameterBlocks::Create();
    ASSERT_NE(GetOptionSettings(), nullptr);
    auto* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(0));
    ASSERT_NE(block, nullptr);
    const std::int32_t percents[10] = {50, 75, 100, 125, 150, 60, 85, 110, 135, 160};
    for (std::uint32_t e = 0; e < 10; ++e) block[e] = percents[e];
    CPadManager* pads = CPadManager::Instance();
    PadRecord* pad = const_cast<PadRecord*>(pads->Record(0));
    const auto bearing = [] { return std::atan2(View().eye.x - View().target.x, View().eye.z - View().target.z); };
    struct Case {
        std::int32_t level;
        bool keyboardAndMouse;
        float percent;
    };
    for (const Case c : {Case{0, false, 50.0f}, Case{2, false, 100.0f}, Case{4, false, 150.0f}, Case{0, true, 60.0f},
                         Case{2, true, 110.0f}, Case{4, true, 160.0f}, Case{-1, false, 100.0f}, Case{-1, true, 100.0f}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.keyboardAndMouse ? " keyboard and mouse" : " pad"));
        GetOptionSettings()->bytes[23] = static_cast<std::uint8_t>(c.level < 0 ? 7 : c.level);
        pads->SetAlternativeInput(c.keyboardAndMouse ? 1 : 0);
        Activate(CCameraManager::kNormal);
        const std::uint32_t turns = Camera().GetPlayerTurns(), mouseTurns = Camera().GetMouseTurns();
        pad->gameSticks[kStickRightX] = 0;
        const float before = bearing();
        UpdateCameraManager();
        EXPECT_NEAR(std::fabs(WrapCameraAngle(bearing() - before)), 2.2f * kDegree * c.percent / 100.0f, 1e-4f);
        EXPECT_EQ(Camera().GetPlayerTurns(), turns + 1);
        EXPECT_EQ(Camera().GetMouseTurns(), mouseTurns + (c.keyboardAndMouse ? 1u : 0u));
        pad->gameSticks[kStickRightX] = kStickCentre;
    }
    pads->SetAlternativeInput(0);
    GameParameterBlocks::Destroy();
    CSaveDataManager::Destroy();
    TermPadManager();
}

Vector4 g_walker{4000.0f, 50.0f, 4000.0f, 1.0f};
bool WalkerPosition(std::uint32_t, Vector4* position, Vector4* previous) {
    *position = g_walker;
    *previous = g_walker;
    return true;
}

// With a character on the field the normal camera stands behind it: a reset puts the eye
// 485 behind and 12 degrees above the look-at 124 over the character; the look-at follows
// the character and the eye keeps its offset; the pitch stays within the elevation limits.
TEST_F(CameraManagerTest, TheNormalCameraStandsBehindAndFollowsTheCharacter) {
    SCameraActorHooks hooks;
    hooks.playerPosition = WalkerPosition;
    SetCameraActorHooks(hooks);
    g_walker = Vector4{4000.0f, 50.0f, 4000.0f, 1.0f};
    Activate(CCameraManager::kNormal, 0);
    const float d = 485.0f;
    EXPECT_NEAR(View().target.x, 4000.0f, 1e-2f);
    EXPECT_NEAR(View().target.y, 50.0f + 124.0f, 1e-2f);
    EXPECT_NEAR(View().eye.y, 174.0f + d * std::sin(12.0f * kDegree), 1e-1f);
    EXPECT_NEAR(View().eye.z, 4000.0f - d * std::cos(12.0f * kDegree), 1e-1f) << "behind a character facing +z";
    EXPECT_FALSE(Camera().IsViewModuleFlagged(0)) << "placed, no transition";

    // Walking 200 along x: the look-at follows and the eye keeps its offset.
    const Vector4 offset{View().eye.x - View().target.x, View().eye.y - View().target.y, View().eye.z - View().target.z, 0.0f};
    g_walker.x += 200.0f;
    UpdateCameraManager();
    EXPECT_NEAR(View().target.x, 4200.0f, 1e-2f);
    EXPECT_NEAR(View().eye.x - View().target.x, offset.x, 1e-1f);
    EXPECT_NEAR(View().eye.z - View().target.z, offset.z, 1e-1f);

    // An eye pushed up to 70 degrees comes back to the upper limit of 55, at its distance.
    CViewModuleBase& m = Module();
    const Vector4 high{m.lookAt.x, m.lookAt.y + d * std::sin(70.0f * kDegree), m.lookAt.z - d * std::cos(70.0f * kDegree), 1.0f};
    m.SetEye(high);
    m.committedEye = high;
    View().SetEye(high);
    m.committedLookAt = m.lookAt;
    UpdateCameraManager();
    const float elevation = std::asin((View().eye.y - View().target.y) / CameraDistance(View().eye, View().target));
    EXPECT_NEAR(elevation, 55.0f * kDegree, 1e-3f);
    EXPECT_NEAR(CameraDistance(View().eye, View().target), d, 0.5f);
}

// A stage wall across z = kWallZ facing -z.
constexpr float kWallZ = 500.0f;
bool WallRay(const Vector4& from, const Vector4& to, Vector4* hit, Vector4* normal, float) {
    if ((from.z - kWallZ) * (to.z - kWallZ) > 0.0f || from.z == to.z) return false;
    const float t = (kWallZ - from.z) / (to.z - from.z);
    *hit = Vector4{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, kWallZ, 1.0f};
    *normal = Vector4{0.0f, 0.0f, from.z < kWallZ ? -1.0f : 1.0f, 0.0f};
    return true;
}

TEST_F(CameraManagerTest, TheCollisionCorrectionHoldsTheEyeInFrontOfAWall) {
    SCameraStageQueries stage;
    stage.rayMask4 = WallRay;
    SetCameraStageQueries(stage);
    Activate(CCameraManager::kNormal);
    // The look-at beyond the wall, the eye before it: the eye stands one unit in front.
    Module().SetEyeTarget(Vector4{1000.0f, 300.0f, 0.0f, 1.0f}, Vector4{1000.0f, 300.0f, 1000.0f, 1.0f});
    Module().Apply();
    EXPECT_NEAR(View().eye.z, kWallZ + 1.0f, 1e-3f);
    EXPECT_NEAR(View().eye.x, 1000.0f, 1e-3f);

    // A wall along the near plane (its normal across the view) changes nothing; the
    // push never passes 99 % of the distance.
    Module().SetEyeTarget(Vector4{1000.0f, 300.0f, 600.0f, 1.0f}, Vector4{1000.0f, 300.0f, 900.0f, 1.0f});
    Module().Apply();
    EXPECT_NEAR(View().eye.z, 600.0f, 1e-3f) << "nothing between";

    // Step after step the normal camera keeps its own eye: the correction does not add up.
    Module().SetEyeTarget(Vector4{1000.0f, 300.0f, 0.0f, 1.0f}, Vector4{1000.0f, 300.0f, 1000.0f, 1.0f});
    for (int step = 0; step < 5; ++step) UpdateCameraManager();
    EXPECT_NEAR(View().eye.z, kWallZ + 1.0f, 1e-3f);
    EXPECT_EQ(Module().eye.z, 0.0f);
    // A view placed from outside becomes the camera's points.
    View().SetEye(Vector4{1000.0f, 300.0f, 700.0f, 1.0f});
    UpdateCameraManager();
    EXPECT_EQ(Module().eye.z, 700.0f);

    // The fly-through is not corrected.
    Activate(CCameraManager::kFlyThrough);
    Module().SetEyeTarget(Vector4{1000.0f, 300.0f, 0.0f, 1.0f}, Vector4{1000.0f, 300.0f, 1000.0f, 1.0f});
    Module().Apply();
    EXPECT_EQ(View().eye.z, 0.0f);
}

// The near plane's half-width segment: a wall at z = kWallZ cutting it moves the eye
// forward until the plane clears, at most 99 % of the way.
TEST_F(CameraManagerTest, AWallThroughTheNearPlanePushesTheEyeForwardAtMostNinetyNinePercent) {
    SCameraStageQueries stage;
    stage.rayMask4 = WallRay;
    SetCameraStageQueries(stage);
    View().SetViewport(0.0f, 0.0f, 1280.0f, 720.0f);
    Activate(CCameraManager::kNormal);
    // Looking along the wall at a slant from 20 units before it: the segment across
    // the near plane reaches through the wall, and the eye moves forward along its way.
    struct Case {
        Vector4 lookAt;
        bool moves;
    };
    const Vector4 eye{0.0f, 300.0f, kWallZ - 20.0f, 1.0f};
    for (const Case c : {Case{Vector4{100.0f, 300.0f, kWallZ - 5.0f, 1.0f}, true},
                         Case{Vector4{30.0f, 300.0f, kWallZ - 10.0f, 1.0f}, true},
                         Case{Vector4{100.0f, 300.0f, kWallZ - 20.0f, 1.0f}, false}}) {
        SCOPED_TRACE(c.lookAt.x + c.lookAt.z);
        Module().SetEyeTarget(eye, c.lookAt);
        Module().Apply();
        const float moved = CameraDistance(View().eye, eye);
        const float reach = CameraDistance(c.lookAt, eye);
        EXPECT_EQ(moved > 0.0f, c.moves) << "along the wall (|c| is 0) nothing moves";
        EXPECT_LE(moved, 0.99f * reach + 1e-3f);
        EXPECT_LT(View().eye.z, kWallZ) << "the eye keeps its side";
    }
}

Vector4 g_player{1000.0f, 0.0f, 400.0f, 1.0f};
Vector4 g_playerBefore{1000.0f, 0.0f, 390.0f, 1.0f};
bool PlayerPosition(std::uint32_t, Vector4* position, Vector4* previous) {
    *position = g_player;
    *previous = g_playerBefore;
    return true;
}

// The player walks away from the camera toward the wall: the camera turns at most 0.8
// degrees a step for four steps toward the yaw behind the player.
TEST_F(CameraManagerTest, TheAssistTurnsAtMostThreePointTwoDegreesOverFourSteps) {
    CSaveDataManager::Create();
    ASSERT_NE(GetOptionSettings(), nullptr);
    GetOptionSettings()->SetFlagOption(22, 1);
    SCameraStageQueries stage;
    stage.rayMask4 = WallRay;
    SetCameraStageQueries(stage);
    SCameraActorHooks hooks;
    hooks.playerPosition = PlayerPosition;
    SetCameraActorHooks(hooks);
    Activate(CCameraManager::kNormal);
    CViewModuleBase& m = Module();
    // Player facing yaw 1.0 (its back toward yaw 1 - pi): far from the camera's yaw.
    m.referenceAngles.y = 1.0f;
    const Vector4 eye{1000.0f, 300.0f, 100.0f, 1.0f};
    const Vector4 lookAt{1000.0f, 100.0f, 400.0f, 1.0f};
    SetViewEyeTarget(View(), eye, lookAt);
    const float before = std::atan2(eye.x - lookAt.x, eye.z - lookAt.z);
    // The character's action allows the assist (its attribute 12); the camera's
    // transition from the previous one is over.
    m.flags &= ~CViewModuleBase::kTransition;
    for (int step = 0; step < 4; ++step) {
        m.flags &= ~CViewModuleBase::kCollisionMoved;
        m.flags |= CViewModuleBase::kAssistAllowed;
        StepCameraAssist(m);
    }
    const float after = std::atan2(View().eye.x - View().target.x, View().eye.z - View().target.z);
    EXPECT_NEAR(std::fabs(WrapCameraAngle(after - before)), 3.2f * kDegree, 1e-4f);
    EXPECT_EQ(m.assistCounter, 3) << "the wall is still ahead: the assist goes on";
    GetOptionSettings()->SetFlagOption(22, 0);
    m.assistCounter = 0;
    StepCameraAssist(m);
    EXPECT_EQ(m.assistCounter, 0) << "the option is off";
    CSaveDataManager::Destroy();
}

TEST(CameraPathTest, TwoPointsOverTwentyFramesAndANegativePointSkipped) {
    CameraPath path;
    path.AppendEyePoint(Vector4{0.0f, 100.0f, 0.0f, 1.0f}, 0, 20);
    path.AppendEyePoint(Vector4{200.0f, 100.0f, 0.0f, 1.0f}, 0, 0);
    path.AppendLookAtPoint(Vector4{0.0f, 0.0f, 1000.0f, 1.0f}, 0, 20);
    path.AppendLookAtPoint(Vector4{400.0f, 0.0f, 1000.0f, 1.0f}, 0, 0);
    path.eyeCursor = path.lookAtCursor = 0;
    Vector4 p;
    float hold = 0.0f, travel = 0.0f;
    ASSERT_TRUE(path.ReadNextEyePoint(&p, &hold, &travel));
    ASSERT_TRUE(path.ReadNextLookAtPoint(&p, &hold, &travel));
    EXPECT_EQ(travel, 20.0f);
    struct Case {
        float e, eyeX, lookAtX;
    };
    // The look-at path is linear; the eye's reflected neighbours make the cubic a
    // straight segment with its ends at 0 and 20.
    for (const Case c : {Case{0.0f, 0.0f, 0.0f}, Case{10.0f, 100.0f, 200.0f}, Case{20.0f, 200.0f, 400.0f}}) {
        SCOPED_TRACE(c.e);
        Vector4 eye{}, lookAt{};
        path.EvaluateEye(&eye, c.e);
        path.EvaluateLookAt(&lookAt, c.e);
        EXPECT_NEAR(eye.x, c.eyeX, 1e-3f);
        EXPECT_NEAR(eye.y, 100.0f, 1e-3f);
        EXPECT_NEAR(lookAt.x, c.lookAtX, 1e-3f);
        EXPECT_EQ(eye.w, 1.0f);
    }
    EXPECT_FALSE(path.IsAtLastPoint());

    // A negative point is an empty slot: appending fills it, reading passes it.
    CameraPath gaps;
    gaps.AppendEyePoint(Vector4{1.0f, 1.0f, 1.0f, 1.0f}, 0, 5);
    gaps.eyePoints[1] = SCameraPathPoint{-1.0f, 0.0f, 0.0f, 0, 5};
    gaps.eyePoints[2] = SCameraPathPoint{3.0f, 3.0f, 3.0f, 0, 0};
    gaps.eyeCursor = 0;
    ASSERT_TRUE(gaps.ReadNextEyePoint(&p, &hold, &travel));
    EXPECT_FALSE(gaps.ReadNextEyePoint(&p, &hold, &travel)) << "the empty slot";
    ASSERT_TRUE(gaps.ReadNextEyePoint(&p, &hold, &travel));
    EXPECT_EQ(p.x, 3.0f);
    gaps.AppendEyePoint(Vector4{2.0f, 2.0f, 2.0f, 1.0f}, 0, 5);
    EXPECT_EQ(gaps.eyePoints[1].x, 2.0f);

    // Eight points are stored, a ninth dropped; the cursor stops at 7.
    CameraPath full;
    for (int i = 0; i < 9; ++i) full.AppendEyePoint(Vector4{static_cast<float>(i), 0.0f, 0.0f, 1.0f}, 0, 1);
    EXPECT_EQ(full.eyePoints[7].x, 7.0f);
    full.eyeCursor = 0;
    int reads = 0;
    while (full.ReadNextEyePoint(&p, &hold, &travel)) ++reads;
    EXPECT_EQ(reads, 7);
    EXPECT_EQ(full.eyeCursor, 7u);
}

// Records 5 -> 6 and 8 -> (missing) 9; record 10 puts its first eye on its target.
TEST_F(CameraManagerTest, AFlyThroughFollowsTheRecordChainAroundItsTwoBases) {
    CAllCameraCtlFixData::Create();
    fixtures::Bytes bytes;
    for (const CCameraCtlFixData& r : {CameraRecord(5, 20, 6, 100, 200, 300, 400), CameraRecord(6, 30, -1, 10, 20, 500, 600),
                                       CameraRecord(8, 10, 9, 100, 100, 300, 300), CameraRecord(10, 10, -1, 50, 60, 50, 70)})
        fixtures::Append(bytes, fixtures::WriteRecord(r));
    ASSERT_TRUE(fixtures::ReadInto(*CAllCameraCtlFixData::GetInstance(), bytes));
    const Vector4 eyeBase{1000.0f, 0.0f, 1000.0f, 1.0f};
    const Vector4 targetBase{2000.0f, 0.0f, 2000.0f, 1.0f};

    ASSERT_TRUE(Camera().SetupFlyThroughFromData(0, 5, eyeBase, targetBase, 12, 18, 10, 1));
    const CameraPath& path = *Camera().GetPath(0);
    struct Point {
        float eyeZ, targetZ;
        std::uint16_t frames;
    };
    const Point points[] = {{1300.0f, 2100.0f, 20}, {1400.0f, 2200.0f, 30}, {1600.0f, 2020.0f, 0}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(path.eyePoints[i].z, points[i].eyeZ);
        EXPECT_EQ(path.lookAtPoints[i].z, points[i].targetZ);
        EXPECT_EQ(path.eyePoints[i].travel, points[i].frames);
    }
    EXPECT_EQ(path.GetTotalFrames(), 50.0f);
    EXPECT_EQ(path.holdAtEnd, 1);
    EXPECT_EQ(Camera().GetRequestedType(0), CCameraManager::kFlyThrough);
    EXPECT_TRUE(Camera().GetKeepView(0));

    EXPECT_FALSE(Camera().SetupFlyThroughFromData(0, 7, eyeBase, targetBase, 0, 0, 10, 0));
    EXPECT_FALSE(Camera().SetupFlyThroughFromData(0, 8, eyeBase, targetBase, 0, 0, 10, 0));
    EXPECT_EQ(path.GetTotalFrames(), 50.0f) << "a missing record changes nothing";
    EXPECT_FALSE(Camera().SetupFlyThroughFromData(0, 10, eyeBase, eyeBase, 0, 0, 10, 0));
    EXPECT_FALSE(path.eyePoints[0].IsValid());
    EXPECT_EQ(path.eyeCursor, 0u);
    EXPECT_FALSE(Camera().SetupFlyThroughFromData(2, 5, eyeBase, targetBase, 0, 0, 10, 0));
}

// A point view of (x, z) along yaw 0: the target at the record's height over the
// ground, the eye (485 + 485) / 2 behind it, 12 degrees above; placed at once unless it
// starts from the current camera.
TEST_F(CameraManagerTest, APointViewFliesToAFixedViewOfAGroundPoint) {
    ASSERT_TRUE(Camera().SetupPointView(0, 5000.0f, 6000.0f, 0.0f, 0));
    const CameraPath& path = *Camera().GetPath(0);
    const float d = 485.0f;
    EXPECT_NEAR(View().target.y, 124.0f, 1e-3f);
    EXPECT_NEAR(View().eye.y, 124.0f + d * std::sin(12.0f * kDegree), 1e-2f);
    EXPECT_NEAR(View().eye.z, 6000.0f - d * std::cos(12.0f * kDegree), 1e-2f);
    EXPECT_EQ(path.eyePoints[0].travel, 20);
    EXPECT_EQ(path.eyePoints[1].travel, 0);
    EXPECT_EQ(path.holdAtEnd, 1);
    EXPECT_EQ(Camera().GetRequestedType(0), CCameraManager::kFlyThrough);
    EXPECT_FALSE(Camera().GetKeepView(0));
    // From the current camera: the start is the view as it stands.
    View().SetEye(kEye);
    View().SetTarget(kLookAt);
    ASSERT_TRUE(Camera().SetupPointView(0, 5000.0f, 6000.0f, 0.0f, 1));
    EXPECT_EQ(path.eyePoints[0].z, kEye.z);
    EXPECT_EQ(View().eye.z, kEye.z) << "not placed";
}

bool g_battlePaused = false;
bool PausedSetting(std::uint64_t mask) { return g_battlePaused && (mask & (1ull << 16)) != 0; }

// A flight timed by the real-time updater: 120 frames, fades of 30 frames; the fade-out
// starts once 1.5 seconds have passed, the timer stops while battle bit 16 is set, the
// eye passes every point, and the held end reports the flight finished.
TEST_F(CameraManagerTest, TheFlightRunsItsPathByElapsedTimeWithItsFades) {
    ASSERT_TRUE(CreateRealTimeUpdater());
    SetRealTimeBattleSettingTest(PausedSetting);
    CScreenFade::Create();
    CAllCameraCtlFixData::Create();
    fixtures::Bytes bytes;
    // Three records: 40 + 40 + 40 frames, the eyes 800 behind, the targets at the base.
    fixtures::Append(bytes, fixtures::WriteRecord(CameraRecord(1, 40, 2, 0, 0, 800, 800)));
    fixtures::Append(bytes, fixtures::WriteRecord(CameraRecord(2, 40, 3, 0, 0, 800, 900)));
    fixtures::Append(bytes, fixtures::WriteRecord(CameraRecord(3, 40, -1, 0, 0, 900, 1000)));
    ASSERT_TRUE(fixtures::ReadInto(*CAllCameraCtlFixData::GetInstance(), bytes));
    Activate(CCameraManager::kNormal);
    ASSERT_TRUE(Camera().SetupFlyThroughFromData(0, 1, Vector4{1000.0f, 200.0f, 1000.0f, 1.0f},
                                                 Vector4{1000.0f, 100.0f, 1000.0f, 1.0f}, 30, 30,
                                                 CScreenFade::kBlackPreset, 0));
    EXPECT_EQ(Camera().GetPath(0)->GetTotalFrames(), 120.0f) << "four points: 40 x 3 and a last of 0";
    UpdateCameraManager();
    ASSERT_TRUE(Camera().IsFlyThroughView(0));
    auto& flight = static_cast<CViewModuleFlyThrough&>(Module());
    EXPECT_TRUE(GetScreenFade()->IsActiveB()) << "fading in";
    // Bit 16 holds the flight's clock.
    g_battlePaused = true;
    CRealTimeUpdater::GetInstance()->Update(0.5f, 1);
    EXPECT_EQ(flight.GetFlightSeconds(), 0.0f);
    g_battlePaused = false;
    std::uint32_t step = 0;
    bool fadeOutAt = false;
    while (!Camera().IsFlyThroughFinished(0) && step < 400) {
        CRealTimeUpdater::GetInstance()->Update(1.0f / 60.0f, step + 2);
        UpdateCameraManager();
        ++step;
        if (!fadeOutAt && flight.HasFadeOutStarted()) {
            fadeOutAt = true;
            EXPECT_GT(flight.GetFlightSeconds() * 60.0f, 90.0f);
            EXPECT_LT(flight.GetFlightSeconds() * 60.0f, 91.5f);
        }
    }
    EXPECT_TRUE(fadeOutAt);
    EXPECT_TRUE(Camera().IsFlyThroughFinished(0));
    // 120 frames of legs; each new leg starts at the step after the last one ended.
    EXPECT_GE(step, 120u);
    EXPECT_LE(step, 126u);
    EXPECT_NEAR(View().eye.z, 2000.0f, 1.0f) << "the last eye, 1000 along z from the eye base";
    EXPECT_NEAR(View().target.z, 1000.0f, 1.0f);
    EXPECT_TRUE(CBattleEnv::GetInstance() == nullptr || CBattleEnv::GetInstance()->IsBattleFlagSet(35));
    // Back to the normal camera at its own placement.
    Camera().RequestNormalView(0, 0);
    UpdateCameraManager();
    EXPECT_TRUE(Camera().IsNormalView(0));
    CScreenFade::Destroy();
    SetRealTimeBattleSettingTest(nullptr);
    DestroyRealTimeUpdater();
}

} // namespace

// --- targeting ---

namespace {

// A battle of player 0 on side 0 (army 0) and enemies on side 1, as the field camera asks it.
class FakeCameraBattle final : public ICameraBattle {
public:
    SCameraArmy armies[8];
    bool present[8] = {};
    std::uint32_t enemies[6] = {};
    std::uint32_t enemyCount = 0;
    std::uint32_t lock = kNoSlot;
    std::uint32_t acquireSlot = kNoSlot;
    std::uint64_t buttons = 0;
    std::int32_t sounds[8] = {};
    std::uint32_t soundCount = 0;

    void Put(std::uint32_t slot, const SCameraArmy& a) {
        armies[slot] = a;
        present[slot] = true;
    }
    void AddEnemy(std::uint32_t slot, const Vector4& at, std::int32_t lockRange = 0) {
        SCameraArmy a;
        a.position = a.drawPosition = at;
        a.flags = 1;
        a.side = 1;
        a.actorState = 1;
        a.hasBody = true;
        a.lockRange = lockRange;
        a.hasPersonal = true;
        a.personalId = 2;
        Put(slot, a);
        enemies[enemyCount++] = slot;
    }
    bool HasPlayer(std::uint32_t player) const override { return player == 0; }
    std::uint32_t GetLockTarget(std::uint32_t) const override { return lock; }
    bool AcquireLockOn(std::uint32_t) override {
        lock = acquireSlot;
        return lock != kNoSlot;
    }
    bool ReleaseLockOn(std::uint32_t) override {
        lock = kNoSlot;
        return true;
    }
    void SetLockTarget(std::uint32_t, std::uint32_t slot) override { lock = slot; }
    void ClearLockTarget(std::uint32_t) override { lock = kNoSlot; }
    std::uint32_t GetPlayerArmySlot(std::uint32_t) const override { return 0; }
    std::int32_t GetPlayerSide(std::uint32_t) const override { return 0; }
    bool GetArmy(std::uint32_t slot, SCameraArmy* out) const override {
        if (slot >= 8 || !present[slot]) return false;
        *out = armies[slot];
        return true;
    }
    std::uint32_t GetArmySlotOfActor(std::uint32_t actor) const override { return actor < 8 ? actor : kNoSlot; }
    std::int32_t GetSideId(std::uint32_t side) const override { return static_cast<std::int32_t>(side); }
    std::uint32_t GetSideArmies(std::uint32_t side, std::uint32_t* slots, std::uint32_t max) const override {
        if (side != 1) return 0;
        std::uint32_t n = 0;
        for (; n < enemyCount && n < max; ++n) slots[n] = enemies[n];
        return n;
    }
    std::uint64_t GetPlayerButtons(std::uint32_t) const override { return buttons; }
    void PlaySE(std::int32_t id) override {
        if (soundCount < 8) sounds[soundCount++] = id;
    }
};

Vector4 g_leader{4000.0f, 0.0f, 4000.0f, 1.0f};
bool LeaderPosition(std::uint32_t, Vector4* position, Vector4* previous) {
    *position = *previous = g_leader;
    return true;
}

// The camera's parameter block 0 as the generated data gives it.
void SetCameraBlock() {
    auto* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(0));
    ASSERT_NE(block, nullptr);
    const std::pair<std::uint32_t, std::int32_t> entries[] = {
        {11, 60}, {12, 100}, {15, 500}, {16, 60}, {17, 300}, {18, 1000}, {19, 50}, {20, 200}, {21, 300},
        {22, 0},  {23, 0},   {25, 0},   {26, 30}, {29, 500}, {30, 3000}, {32, 10}};
    for (const auto& [entry, value] : entries) block[entry] = value;
}

} // namespace

class CameraTargetingTest : public CameraManagerTest {
protected:
    void SetUp() override {
        CameraManagerTest::SetUp();
        GameParameterBlocks::Create();
        SetCameraBlock();
        SetCameraBattle(&battle);
        SCameraActorHooks hooks;
        hooks.playerPosition = LeaderPosition;
        SetCameraActorHooks(hooks);
        g_leader = Vector4{4000.0f, 0.0f, 4000.0f, 1.0f};
        SCameraArmy self;
        self.position = self.drawPosition = g_leader;
        self.flags = 1;
        self.side = 0;
        self.actorState = 1;
        self.playerControlled = true;
        self.hasPersonal = true;
        battle.Put(0, self);
    }
    void TearDown() override {
        SetCameraBattle(nullptr);
        GameParameterBlocks::Destroy();
        CameraManagerTest::TearDown();
    }
    static CViewModuleNormal& Normal() { return static_cast<CViewModuleNormal&>(Module()); }
    static float ViewYaw() { return std::atan2(View().target.x - View().eye.x, View().target.z - View().eye.z); }
    FakeCameraBattle battle;
};

// Locked on by the button (sound 17) the camera turns toward the target at the rate of its
// distance: 1.25 degrees a step at 650 units (0.5 at 300, entry 20's 2.0 at 1000; an automatic
// lock's entry 21 of 3.0 gives 1.75), nothing inside 300; the button again releases it (sound 19).
TEST_F(CameraTargetingTest, TheLockOnButtonTurnsTowardTheTargetAtTheRateOfItsDistance) {
    Activate(CCameraManager::kNormal, 0);
    // 90 degrees to the right of the view, 650 from the look-at (which stands 124 over the leader).
    battle.AddEnemy(1, Vector4{4000.0f + 650.0f, 124.0f, 4000.0f, 1.0f});
    battle.acquireSlot = 1;
    battle.buttons = 0x10000;
    float before = ViewYaw();
    UpdateCameraManager();
    battle.buttons = 0;
    ASSERT_EQ(battle.lock, 1u);
    ASSERT_EQ(battle.soundCount, 1u);
    EXPECT_EQ(battle.sounds[0], 17);
    EXPECT_NE(Normal().stateWord & CViewModuleNormal::kLockedOn, 0u);
    EXPECT_NEAR(WrapCameraAngle(ViewYaw() - before), 1.25f * kDegree, 1e-3f) << "toward +x";
    for (int i = 0; i < 10; ++i) {
        before = ViewYaw();
        UpdateCameraManager();
        EXPECT_NEAR(WrapCameraAngle(ViewYaw() - before), 1.25f * kDegree, 1e-3f) << i;
    }
    // Taken automatically the far rate is entry 21's.
    Normal().stateWord |= CViewModuleNormal::kAutoLock;
    Normal().autoLockTime = 0.0f;
    before = ViewYaw();
    UpdateCameraManager();
    EXPECT_NEAR(WrapCameraAngle(ViewYaw() - before), 1.75f * kDegree, 1e-3f);
    Normal().stateWord &= ~CViewModuleNormal::kAutoLock;
    // Inside the near distance no turn.
    battle.armies[1].position = Vector4{4000.0f + 200.0f, 124.0f, 4100.0f, 1.0f};
    before = ViewYaw();
    UpdateCameraManager();
    EXPECT_NEAR(ViewYaw(), before, 1e-5f);
    battle.buttons = 0x10000;
    UpdateCameraManager();
    EXPECT_EQ(battle.lock, ICameraBattle::kNoSlot);
    ASSERT_EQ(battle.soundCount, 2u);
    EXPECT_EQ(battle.sounds[1], 19);
    EXPECT_EQ(Normal().stateWord & CViewModuleNormal::kLockedOn, 0u);
}

// The automatic lock is taken within lock range + entry 15 - 200 (300 with range 0), held
// out to range + entry 15 (500) and let go beyond; a manual turn blocks a new lock until the
// enemy has left the taking range.
TEST_F(CameraTargetingTest, TheAutomaticLockIsTakenNearAndHeldOutToItsRange) {
    Activate(CCameraManager::kNormal, 0);
    battle.AddEnemy(1, Vector4{4000.0f, 0.0f, 4000.0f + 320.0f, 1.0f});
    for (int i = 0; i < 70; ++i) UpdateCameraManager();
    EXPECT_EQ(battle.lock, ICameraBattle::kNoSlot) << "320 is outside the taking range";
    battle.armies[1].position.z = 4000.0f + 290.0f;
    UpdateCameraManager();
    ASSERT_EQ(battle.lock, 1u);
    EXPECT_NE(Normal().stateWord & CViewModuleNormal::kAutoLock, 0u);
    battle.armies[1].position.z = 4000.0f + 480.0f;
    for (int i = 0; i < 70; ++i) UpdateCameraManager();
    EXPECT_EQ(battle.lock, 1u) << "held out to 500";
    battle.armies[1].position.z = 4000.0f + 520.0f;
    UpdateCameraManager();
    EXPECT_EQ(battle.lock, ICameraBattle::kNoSlot);
    EXPECT_EQ(Normal().stateWord & CViewModuleNormal::kAutoLock, 0u);

    // A manual turn (bit 17) keeps the lock from being taken again.
    Normal().stateWord |= CViewModuleNormal::kManualTurn;
    battle.armies[1].position.z = 4000.0f + 250.0f;
    for (int i = 0; i < 70; ++i) UpdateCameraManager();
    EXPECT_EQ(battle.lock, ICameraBattle::kNoSlot);
    battle.armies[1].position.z = 4000.0f + 400.0f; // out of the taking range: the block ends
    UpdateCameraManager();
    EXPECT_EQ(Normal().stateWord & CViewModuleNormal::kManualTurn, 0u);
    battle.armies[1].position.z = 4000.0f + 250.0f;
    UpdateCameraManager();
    EXPECT_EQ(battle.lock, 1u);
}

// A felled target leaves the player record (its slot becomes 536 and it is defeated, bit 3):
// the automatic lock lets go of it, and after entry 16's wait takes the next enemy near.
TEST_F(CameraTargetingTest, TheAutomaticLockLetsGoOfAFelledTargetAndTakesTheNext) {
    Activate(CCameraManager::kNormal, 0);
    battle.AddEnemy(1, Vector4{4000.0f, 0.0f, 4000.0f + 150.0f, 1.0f});
    battle.AddEnemy(2, Vector4{4000.0f + 250.0f, 0.0f, 4000.0f, 1.0f});
    for (int i = 0; i < 62; ++i) UpdateCameraManager();
    ASSERT_EQ(battle.lock, 1u) << "the nearer enemy first";
    for (int i = 0; i < 70; ++i) UpdateCameraManager();
    ASSERT_EQ(battle.lock, 1u);
    battle.armies[1].flags |= 8u;
    battle.lock = ICameraBattle::kNoSlot;
    UpdateCameraManager();
    EXPECT_EQ(Normal().stateWord & (CViewModuleNormal::kAutoLock | CViewModuleNormal::kLockedOn), 0u);
    for (int i = 0; i < 58; ++i) UpdateCameraManager();
    EXPECT_EQ(battle.lock, ICameraBattle::kNoSlot) << "within the wait";
    for (int i = 0; i < 4; ++i) UpdateCameraManager();
    EXPECT_EQ(battle.lock, 2u) << "the felled one is skipped";
    EXPECT_NE(Normal().stateWord & CViewModuleNormal::kAutoLock, 0u);
}

// The reset button turns the camera back behind the character over 12 frames.
TEST_F(CameraTargetingTest, TheResetButtonBringsTheCameraBehindTheCharacterIn12Frames) {
    Activate(CCameraManager::kNormal, 0);
    // Turned 60 degrees off the character's facing (+z).
    CViewModuleNormal& m = Normal();
    Vector4 turned = m.eye;
    m.OrbitEye(m.lookAt, &turned, 60.0f * kDegree, 0.0f);
    m.SetEye(turned);
    UpdateCameraManager();
    ASSERT_NEAR(std::fabs(ViewYaw()), 60.0f * kDegree, 1e-3f);
    battle.buttons = 0x8000;
    UpdateCameraManager();
    battle.buttons = 0;
    EXPECT_NE(m.stateWord & CViewModuleNormal::kManualTurn, 0u);
    float last = std::fabs(ViewYaw());
    EXPECT_LT(last, 60.0f * kDegree);
    for (int i = 1; i < 11; ++i) {
        UpdateCameraManager();
        EXPECT_LT(std::fabs(ViewYaw()), last) << i;
        last = std::fabs(ViewYaw());
    }
    UpdateCameraManager();
    EXPECT_NEAR(ViewYaw(), 0.0f, 1e-3f) << "behind after 12 frames";
    UpdateCameraManager();
    EXPECT_EQ(m.stateWord & 3u, 0u) << "the spent turn ends at the next step";
    EXPECT_NEAR(ViewYaw(), 0.0f, 1e-3f);
}

// Another camera between two field cameras (the special's shot) leaves the lock as it was
// taken: one the camera took by itself stays automatic in the next field camera, with its
// age, so the reset button still acts and the manual turn lets the lock go; one the button
// took stays the player's own, which refuses the reset.
TEST_F(CameraTargetingTest, ALockKeepsHowItWasTakenAcrossAnotherCamera) {
    constexpr std::uint32_t kHeld = CViewModuleNormal::kLockedOn | CViewModuleNormal::kAutoLock;
    Activate(CCameraManager::kNormal, 0);
    battle.AddEnemy(1, Vector4{4000.0f, 0.0f, 4000.0f + 290.0f, 1.0f});
    for (int i = 0; i < 62; ++i) UpdateCameraManager();
    ASSERT_EQ(battle.lock, 1u);
    ASSERT_EQ(Normal().stateWord & kHeld, kHeld);
    const float age = Normal().autoLockTime;
    Activate(CCameraManager::kAbyss);
    UpdateCameraManager();
    Activate(CCameraManager::kNormal);
    EXPECT_EQ(Normal().stateWord & kHeld, kHeld) << "the lock the camera took stays automatic";
    EXPECT_NEAR(Normal().autoLockTime, age + 1.0f, 1e-4f) << "with its age (the first field step counted)";
    for (int i = 0; i < 70; ++i) UpdateCameraManager();
    ASSERT_EQ(battle.lock, 1u) << "held inside its range";
    battle.buttons = 0x8000;
    UpdateCameraManager();
    battle.buttons = 0;
    EXPECT_NE(Normal().stateWord & 1u, 0u) << "the reset turns the camera";
    UpdateCameraManager();
    EXPECT_EQ(battle.lock, ICameraBattle::kNoSlot) << "the manual turn lets the automatic lock go";

    // Taken by the button, the lock stays the player's: the reset is refused.
    battle.armies[1].position.z = 4000.0f + 400.0f; // out of the taking range: no lock by itself
    for (int i = 0; i < 13; ++i) UpdateCameraManager();
    battle.acquireSlot = 1;
    battle.buttons = 0x10000;
    UpdateCameraManager();
    battle.buttons = 0;
    ASSERT_EQ(battle.lock, 1u);
    Activate(CCameraManager::kAbyss);
    Activate(CCameraManager::kNormal);
    EXPECT_EQ(Normal().stateWord & kHeld, CViewModuleNormal::kLockedOn) << "the player's own lock";
    battle.buttons = 0x8000;
    UpdateCameraManager();
    battle.buttons = 0;
    EXPECT_EQ(Normal().stateWord & 3u, 0u) << "a lock of the player's holds the reset off";
    EXPECT_EQ(battle.lock, 1u);
}

// A personal extra camera distance pushes the camera back by its whole amount near the
// enemy, by a share between entries 29 and 30, and id 50 at any range; at most entry 32 a step.
TEST_F(CameraTargetingTest, LargeEnemiesPushTheCameraBack) {
    Activate(CCameraManager::kNormal, 0);
    battle.AddEnemy(1, Vector4{4000.0f, 0.0f, 4000.0f + 400.0f, 1.0f});
    battle.armies[1].extraDistance = 100;
    const struct {
        float distance;
        std::int32_t personal;
        float offset;
    } rows[] = {{400.0f, 2, 100.0f}, {1750.0f, 2, 50.0f}, {3500.0f, 2, 0.0f}, {9000.0f, 50, 100.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.distance);
        battle.armies[1].position.z = 4000.0f + row.distance;
        battle.armies[1].personalId = row.personal;
        const float start = Normal().distanceOffset;
        UpdateCameraManager();
        EXPECT_LE(std::fabs(Normal().distanceOffset - start), 10.0f + 1e-4f);
        for (int i = 0; i < 20; ++i) UpdateCameraManager();
        EXPECT_NEAR(Normal().distanceOffset, row.offset, 1e-3f);
    }
    EXPECT_NEAR(CameraDistance(View().eye, View().target), 485.0f + 100.0f, 1.0f);
}

// The fade answers: 2 in a transition and for actor 316 and up; 3 for the player's own in
// the camp menu; 1 for an army always drawn; by the horizontal distance from the eye 0 (near),
// 2 (between) or 1 (far); the player's own hidden while the camera is close; 3 (hidden at
// once) whatever else holds for a body the eye stands inside.
TEST_F(CameraTargetingTest, TheActorFadeAnswers) {
    Activate(CCameraManager::kNormal, 0);
    CViewModuleNormal& m = Normal();
    battle.AddEnemy(1, View().eye);
    const Vector4& eye = View().eye;
    // The army's feet `below` under the eye (300: the eye above its head).
    auto at = [&](float h, float below = 300.0f) {
        battle.armies[1].position = Vector4{eye.x + h, eye.y - below, eye.z, 1.0f};
        return m.GetActorFadeRequest(battle.armies[1].position, 100.0f, 1);
    };
    // The eye at chest height: inside the body within 80 units, outside it beyond.
    EXPECT_EQ(at(30.0f, 150.0f), 3);
    EXPECT_EQ(at(90.0f, 150.0f), 2);
    battle.armies[1].flags |= 2u;
    EXPECT_EQ(at(30.0f, 150.0f), 3) << "an army always drawn is hidden too";
    battle.armies[1].flags &= ~2u;
    m.flags |= CViewModuleBase::kTransition;
    EXPECT_EQ(at(30.0f, 150.0f), 3) << "and in a transition";
    m.flags &= ~CViewModuleBase::kTransition;
    // The scene camera too, even in a scene whose every actor fades in (kind 1).
    CViewModuleMotion shot;
    shot.viewState = &View();
    shot.motionKind = 1;
    EXPECT_EQ(shot.GetActorFadeRequest(Vector4{eye.x + 30.0f, eye.y - 150.0f, eye.z, 1.0f}, 10.0f, 1), 3);
    EXPECT_EQ(shot.GetActorFadeRequest(Vector4{eye.x + 90.0f, eye.y - 150.0f, eye.z, 1.0f}, 10.0f, 1), 1);
    // radius 100: size 100, fade out below 60, in above 100.
    EXPECT_EQ(at(30.0f), 0);
    EXPECT_EQ(at(80.0f), 2);
    EXPECT_EQ(at(150.0f), 1);
    EXPECT_EQ(m.GetActorFadeRequest(eye, 100.0f, 316), 2);
    battle.armies[1].flags |= 2u;
    EXPECT_EQ(at(30.0f), 1) << "always drawn";
    battle.armies[1].flags &= ~2u;
    m.flags |= CViewModuleBase::kTransition;
    EXPECT_EQ(at(30.0f), 2);
    m.flags &= ~CViewModuleBase::kTransition;
    SCameraCampQueries camp;
    camp.isMenuOpen = [] { return true; };
    SetCameraCampQueries(camp);
    EXPECT_EQ(m.GetActorFadeRequest(eye, 100.0f, 0), 3);
    SetCameraCampQueries(SCameraCampQueries{});
    m.stateWord |= 1u << 4;
    EXPECT_TRUE(Camera().IsActorHidden(0, eye, 100.0f, 0));
    EXPECT_FALSE(Camera().IsActorHidden(0, eye, 100.0f, 1)) << "only the player's own";
    m.stateWord &= ~(1u << 4);
    EXPECT_FALSE(Camera().IsActorHidden(0, eye, 100.0f, 0));
}

// A wall across z = g_cornerWallZ facing -z, which the ray misses while g_cornerMissed
// holds (as it does for a step at a wall's corner).
float g_cornerWallZ = 0.0f;
bool g_cornerMissed = false;
bool CornerWallRay(const Vector4& from, const Vector4& to, Vector4* hit, Vector4* normal, float) {
    if (g_cornerMissed || (from.z - g_cornerWallZ) * (to.z - g_cornerWallZ) > 0.0f || from.z == to.z) return false;
    const float t = (g_cornerWallZ - from.z) / (to.z - from.z);
    *hit = Vector4{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, g_cornerWallZ, 1.0f};
    *normal = Vector4{0.0f, 0.0f, from.z < g_cornerWallZ ? -1.0f : 1.0f, 0.0f};
    return true;
}

// Beside a wall the push sets the eye inside the leader's body, where the leader is hidden;
// a step whose ray misses the wall throws the eye back out for that step only, and the
// leader stays hidden through it (the actors ask before the camera moves, so the step the
// eye comes back in would otherwise draw the body round it), showing again once the eye has
// stayed out for the hold's 15 frames.
TEST_F(CameraTargetingTest, TheLeaderStaysHiddenThroughAStepThePushMisses) {
    Activate(CCameraManager::kNormal, 0);
    g_cornerWallZ = 3980.0f; // 20 units behind the leader, between it and the eye
    g_cornerMissed = false;
    SCameraStageQueries stage;
    stage.rayMask4 = CornerWallRay;
    SetCameraStageQueries(stage);
    const auto hidden = [] { return Camera().IsActorHidden(0, g_leader, 10.0f, 0); };
    for (int i = 0; i < 3; ++i) UpdateCameraManager();
    ASSERT_LT(CameraDistance(View().eye, View().target), 80.0f) << "pushed in front of the wall";
    EXPECT_TRUE(hidden());
    g_cornerMissed = true;
    UpdateCameraManager();
    EXPECT_GT(CameraDistance(View().eye, View().target), 400.0f) << "the step the ray missed";
    EXPECT_TRUE(hidden()) << "still hidden for the step the eye comes back";
    g_cornerMissed = false;
    UpdateCameraManager();
    EXPECT_TRUE(hidden());
    g_cornerMissed = true;
    std::int32_t shownAfter = -1;
    for (std::int32_t step = 1; step <= 20 && shownAfter < 0; ++step) {
        UpdateCameraManager();
        if (!hidden()) shownAfter = step;
    }
    EXPECT_EQ(shownAfter, 15) << "shown once the eye stayed out for 15 frames";
    EXPECT_FALSE(Camera().IsActorHidden(0, g_leader, 10.0f, 1)) << "only the player's own";
    SetCameraStageQueries(SCameraStageQueries{});
}

// --- the finish's camera phase ---

namespace {
// Unit 9 is army slot 4's, a marked target (second flag word bit 6): its fall plays the
// longer finish, whose camera phase (states 7 and 8) follows its frozen moment.
class MarkedTargetWorld final : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t unit) const override { return unit == 9 ? 4u : 536u; }
    bool GetArmySecondFlags(std::uint32_t slot, std::uint32_t* flags) const override {
        *flags = slot == 4 ? (1u << 6) : 0u;
        return slot == 4;
    }
};
} // namespace

// Through the finish's camera phase the field camera turns toward the felled unit's drawn
// body, easing in over entry 26's 30 steps, and not before that phase (its dimmed and
// frozen states); battle flag 14 holds the phase off. The finish's unit is army slot 4's.
TEST_F(CameraTargetingTest, TheFinishsCameraPhaseTurnsTheFieldCameraTowardTheFelledUnit) {
    ResetTimeState();
    MarkedTargetWorld world;
    SetActionWorld(&world);
    CViewSceneDirector::GetInstance()->Initialize();
    CViewSceneDirector& director = *CViewSceneDirector::GetInstance();
    Activate(CCameraManager::kNormal, 0);
    // 90 degrees to the right of the view, 650 from the look-at.
    SCameraArmy felled;
    felled.position = felled.drawPosition = Vector4{4000.0f + 650.0f, 124.0f, 4000.0f, 1.0f};
    felled.flags = 1;
    felled.side = 1;
    felled.actorState = 1;
    battle.Put(4, felled);
    alignas(16) unsigned char actorStandIn[16] = {};
    CVeskModuleStatusBase status;
    status.SetIdentity(reinterpret_cast<CVeskDataBase*>(actorStandIn), 1, 9, 0);
    ASSERT_TRUE(director.PostEvent(&status, nullptr, CViewSceneDirector::kFinish));
    const float start = ViewYaw();
    int phaseSteps = 0;
    for (int step = 0; step < 1000 && phaseSteps < 60; ++step) {
        director.ProcessEvents();
        UpdateCameraManager();
        SwapTimeState();
        const std::uint32_t state = director.GetFinishState(0);
        const bool phase = state == 7 || state == 8;
        ASSERT_EQ(director.IsFinishCameraPhase(0), phase) << "state " << state;
        EXPECT_EQ((Normal().stateWord & CViewModuleNormal::kSceneAttention) != 0, phase) << "state " << state;
        if (!phase) {
            EXPECT_NEAR(ViewYaw(), start, 1e-5f) << "state " << state;
            continue;
        }
        EXPECT_EQ(director.GetFinishUnit(0), 4u);
        ++phaseSteps;
    }
    ASSERT_EQ(phaseSteps, 60);
    const float turned = WrapCameraAngle(ViewYaw() - start);
    EXPECT_GT(turned, 60.0f * kDegree) << "toward +x";
    EXPECT_LT(turned, 90.5f * kDegree);
    // Battle flag 14 holds the phase off: the camera stops turning.
    CBattleEnv::Create();
    CBattleEnv::GetInstance()->SetFlags(1ull << 14);
    director.ProcessEvents();
    UpdateCameraManager();
    EXPECT_FALSE(director.IsFinishCameraPhase(0));
    EXPECT_EQ(Normal().stateWord & CViewModuleNormal::kSceneAttention, 0u);
    CBattleEnv::Destroy();
    director.Reset();
    EXPECT_EQ(director.GetFinishUnit(0), 536u);
    SetActionWorld(nullptr);
    ResetTimeState();
}

namespace {
bool g_attribute63 = false;
Vector4 g_behaviorTarget{0.0f, 0.0f, 0.0f, 1.0f};
bool Attribute63(std::uint32_t, std::int32_t code) { return code == 63 && g_attribute63; }
Vector4 BehaviorTarget(std::uint32_t) { return g_behaviorTarget; }
} // namespace

// An action carrying attribute 63 turns the field camera toward the character's behaviour
// target, easing in over entry 26's 30 steps; without the attribute, or with the target
// at the origin (the behaviour aims at nothing), the camera holds its bearing.
TEST_F(CameraTargetingTest, AnAttendingActionTurnsTheCameraTowardTheBehaviourTarget) {
    SCameraActorHooks hooks;
    hooks.playerPosition = LeaderPosition;
    hooks.playerActionAttr = Attribute63;
    hooks.playerBehaviorTarget = BehaviorTarget;
    SetCameraActorHooks(hooks);
    struct Case {
        bool attribute;
        Vector4 target;
        bool turns;
    } cases[] = {
        {true, Vector4{4000.0f + 650.0f, 124.0f, 4000.0f, 1.0f}, true},
        {false, Vector4{4000.0f + 650.0f, 124.0f, 4000.0f, 1.0f}, false},
        {true, Vector4{0.0f, 0.0f, 0.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        g_attribute63 = false;
        Activate(CCameraManager::kAbyss);
        Activate(CCameraManager::kNormal, 0);
        const float start = ViewYaw();
        g_attribute63 = c.attribute;
        g_behaviorTarget = c.target;
        for (int i = 0; i < 60; ++i) UpdateCameraManager();
        EXPECT_EQ((Normal().stateWord & CViewModuleNormal::kActionAttention) != 0, c.turns) << c.attribute;
        const float turned = WrapCameraAngle(ViewYaw() - start);
        if (c.turns) {
            EXPECT_GT(turned, 60.0f * kDegree) << "toward +x";
            EXPECT_LT(turned, 90.5f * kDegree);
        } else {
            EXPECT_NEAR(turned, 0.0f, 1e-4f) << c.attribute << " " << c.target.x;
        }
    }
    g_attribute63 = false;
}

// --- talk ---

namespace {
std::uint32_t g_campUnit = 536;
std::int32_t g_subScreen = 0;
std::uint32_t CampUnit() { return g_campUnit; }
std::int32_t CampSubScreen() { return g_subScreen; }
} // namespace

// The leader talking to a camp keeper: the normal camera hands over to the talk camera,
// which frames the two from 35 degrees off the line between them at the distance
// between them (at least 0.7 x 370); a new keeper 100 units away is refused; when the
// talk ends it turns back and hands the view to the normal camera.
TEST_F(CameraTargetingTest, TheCampKeeperTalkFramesBothAndHandsBack) {
    Activate(CCameraManager::kNormal, 0);
    SCameraArmy keeper;
    keeper.position = keeper.drawPosition = Vector4{4000.0f, 0.0f, 4400.0f, 1.0f};
    keeper.flags = 1;
    keeper.side = 0;
    battle.Put(2, keeper);
    keeper.position.x += 150.0f;
    battle.Put(3, keeper);
    SCameraCampQueries camp;
    camp.selectedUnit = CampUnit;
    camp.menuSubScreen = CampSubScreen;
    SetCameraCampQueries(camp);
    g_campUnit = 2;
    UpdateCameraManager(); // the normal camera asks for the talk camera
    UpdateCameraManager();
    ASSERT_EQ(Camera().GetCurrentType(0), CCameraManager::kTalk);
    for (int i = 0; i < 30; ++i) UpdateCameraManager();
    auto& talk = static_cast<CViewModuleTalk&>(Module());
    EXPECT_EQ(talk.talkMode, 0);
    EXPECT_EQ(talk.speaker, 2u);
    EXPECT_EQ(talk.listener, 0u);
    // The look-at between the two; the eye 400 from it, 35 degrees off the line.
    EXPECT_NEAR(View().target.x, 4000.0f, 1e-2f);
    EXPECT_NEAR(View().target.z, 4200.0f, 1e-2f);
    EXPECT_NEAR(CameraDistance(View().eye, View().target), 400.0f, 0.5f);
    const float line = std::atan2(0.0f, 400.0f);
    const float off = std::atan2(View().target.x - View().eye.x, View().target.z - View().eye.z);
    EXPECT_NEAR(std::fabs(WrapCameraAngle(off - line)), 35.0f * kDegree, 1e-3f);
    EXPECT_EQ(talk.GetActorFadeRequest(keeper.position, 50.0f, 2), 1) << "the speaker stays drawn";
    // A keeper 150 from the framed one is refused.
    g_campUnit = 3;
    UpdateCameraManager();
    EXPECT_EQ(talk.speaker, 2u);
    // The talk ends: the camera turns back over 20 frames and hands over.
    g_campUnit = 536;
    int steps = 0;
    for (; steps < 60 && Camera().GetCurrentType(0) == CCameraManager::kTalk; ++steps) UpdateCameraManager();
    EXPECT_EQ(Camera().GetCurrentType(0), CCameraManager::kNormal);
    EXPECT_GE(steps, 21) << "20 frames back";
    EXPECT_LE(steps, 23) << "then the hand-over";
    SetCameraCampQueries(SCameraCampQueries{});
}

// --- the small modules ---

// At frame step 2 the abyss camera lifts its eye 10 a step for 31 steps, and the lift
// stays (the commit writes the module's own points); it then looks at the player's actor.
TEST_F(CameraManagerTest, TheAbyssCameraLiftsItsEyeForItsTimer) {
    (void)SetFrameStep(2);
    Activate(CCameraManager::kAbyss);
    int steps = 1;
    for (; steps < 100 && static_cast<CViewModuleAbyss&>(Module()).riseTimer >= 0.0f; ++steps) UpdateCameraManager();
    EXPECT_EQ(steps, 31);
    UpdateCameraManager();
    EXPECT_NEAR(View().eye.y, kEye.y + 31.0f * 10.0f, 1e-2f) << "the lift lasts";
    EXPECT_NEAR(View().target.x, 0.0f, 1e-3f) << "no actor: its draw position is the origin";
}

// The ruler camera clips what stands nearer than 600 to its eye until it returns; the
// ruler-miss camera leaves an eye above the look-at alone; the pose camera with entry 43 = 0
// swings the positive way first; the vanish camera hands back when the director holds no scene.
TEST_F(CameraManagerTest, TheSmallModulesKeepTheirRules) {
    Activate(CCameraManager::kRuller);
    UpdateCameraManager();
    EXPECT_FLOAT_EQ(View().nearDistance, 32.0f) << "in its transition";
    for (int i = 0; i < 25; ++i) UpdateCameraManager();
    EXPECT_FLOAT_EQ(View().nearDistance, 600.0f);
    Camera().FinishEventView(0);
    UpdateCameraManager();
    EXPECT_FLOAT_EQ(View().nearDistance, 32.0f) << "returning";
    for (int i = 0; i < 25 && Camera().GetCurrentType(0) == CCameraManager::kRuller; ++i) UpdateCameraManager();
    EXPECT_EQ(Camera().GetCurrentType(0), CCameraManager::kNormal);

    View().SetEye(kEye);
    View().SetTarget(kLookAt);
    Activate(CCameraManager::kRullerMiss);
    for (int i = 0; i < 25; ++i) UpdateCameraManager();
    EXPECT_NEAR(CameraDistance(View().eye, kEye), 0.0f, 1e-2f);

    Activate(CCameraManager::kPose);
    EXPECT_EQ(static_cast<CViewModulePose&>(Module()).poseState, 1);
    Camera().StopPoseSwing(0);
    EXPECT_EQ(static_cast<CViewModulePose&>(Module()).poseState, 0);
    Camera().StartPoseSwing(0);
    EXPECT_EQ(static_cast<CViewModulePose&>(Module()).poseState, 1);

    Activate(CCameraManager::kVanish);
    UpdateCameraManager();
    EXPECT_EQ(Camera().GetCurrentType(0), CCameraManager::kNormal);

    // Without a motion from the director the motion camera ends at once, its lens restored.
    View().m_fieldOfViewDegrees = 40.0f;
    Activate(CCameraManager::kMotion);
    EXPECT_EQ(Camera().GetViewTarget(0), -1);
    View().m_fieldOfViewDegrees = 20.0f;
    UpdateCameraManager();
    EXPECT_EQ(Camera().GetCurrentType(0), CCameraManager::kNormal);
    EXPECT_FLOAT_EQ(View().m_fieldOfViewDegrees, 40.0f);
}

namespace {
// A battle HUD whose ruler panel faces +x.
class RulerPanelWorld final : public IActionWorld {
public:
    float GetRulerPanelYaw() const override { return 1.5707964f; }
};
} // namespace

// The ruler camera turns by the ruler panel's bearing: the look-at stands 100 behind the
// character along the bearing and the eye 150 ahead of it and 700 above (the character at
// the origin without an actor).
TEST_F(CameraManagerTest, TheRulerCameraTurnsByTheRulerPanelsBearing) {
    RulerPanelWorld world;
    SetActionWorld(&world);
    Activate(CCameraManager::kRuller);
    for (int i = 0; i < 25; ++i) UpdateCameraManager();
    SetActionWorld(nullptr);
    EXPECT_NEAR(View().target.x, -100.0f, 1e-2f);
    EXPECT_NEAR(View().target.z, 0.0f, 1e-2f);
    EXPECT_NEAR(View().eye.x - View().target.x, 150.0f, 1e-2f);
    EXPECT_NEAR(View().eye.y - View().target.y, 700.0f, 1e-2f);
    EXPECT_NEAR(View().eye.z - View().target.z, 0.0f, 1e-2f);
}

// Without arms reporting a kind the arms camera is the field camera at 30 units.
TEST_F(CameraManagerTest, TheArmsCameraWithoutAnAimingKindFramesAtThirtyUnits) {
    SCameraActorHooks hooks;
    hooks.playerPosition = WalkerPosition;
    SetCameraActorHooks(hooks);
    g_walker = Vector4{4000.0f, 50.0f, 4000.0f, 1.0f};
    Activate(CCameraManager::kArmsOperate);
    for (int i = 0; i < 40; ++i) UpdateCameraManager();
    EXPECT_EQ(static_cast<CViewModuleArmsOperate&>(Module()).aimMode, 0);
    EXPECT_NEAR(CameraDistance(View().eye, View().target), 30.0f, 0.5f);
}

namespace {
Vector4 g_shift{0.0f, 0.0f, 0.0f, 0.0f};
Vector4 CameraShift(std::uint32_t) { return g_shift; }
std::int32_t g_armsKind = -1;
std::int32_t ArmsKind(std::uint32_t) { return g_armsKind; }
Vector4 ArmsAimPoint(std::uint32_t) { return Vector4{4000.0f, 0.0f, 6000.0f, 1.0f}; }
bool ArmsActor(std::uint32_t, std::int32_t actor) { return actor == 5; }
} // namespace

// The character's position module's shift carries the eye and the look-at along with it
// in the step it is not zero.
TEST_F(CameraManagerTest, TheCharactersCameraShiftCarriesEyeAndLookAt) {
    SCameraActorHooks hooks;
    hooks.playerPosition = WalkerPosition;
    hooks.playerCameraShift = CameraShift;
    SetCameraActorHooks(hooks);
    g_walker = Vector4{4000.0f, 50.0f, 4000.0f, 1.0f};
    g_shift = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    Activate(CCameraManager::kNormal, 0);
    for (int i = 0; i < 5; ++i) UpdateCameraManager();
    const Vector4 eye = View().eye, target = View().target;
    g_shift = Vector4{0.0f, 0.0f, 100.0f, 0.0f};
    UpdateCameraManager();
    g_shift = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_NEAR(View().target.z - target.z, 100.0f, 0.1f);
    EXPECT_NEAR(View().eye.z - eye.z, 100.0f, 0.1f);
    EXPECT_NEAR(View().eye.y, eye.y, 0.1f);
}

// Arms of kinds 0 and 1 are aimed from the operator's head (its motion position raised by
// record 3's 150) toward the arms' aim point, decided once at the start; the arms unit and
// player-controlled armies stay out of that view. Kind 2 keeps the field framing.
TEST_F(CameraTargetingTest, ArmsOfTheAimingKindsAimFromTheOperatorsHead) {
    SCameraActorHooks hooks;
    hooks.playerPosition = LeaderPosition;
    hooks.playerArmsKind = ArmsKind;
    hooks.playerArmsAimPoint = ArmsAimPoint;
    hooks.isPlayerArmsActor = ArmsActor;
    SetCameraActorHooks(hooks);
    SCameraArmy bystander;
    bystander.position = bystander.drawPosition = Vector4{4500.0f, 0.0f, 4000.0f, 1.0f};
    bystander.flags = 1;
    bystander.side = 0;
    battle.Put(6, bystander);
    const std::int32_t kinds[] = {0, 1, 2};
    for (const std::int32_t kind : kinds) {
        g_armsKind = kind;
        Camera().WriteRequest(0, CCameraManager::kNormal, 0);
        UpdateCameraManager();
        Activate(CCameraManager::kArmsOperate);
        g_armsKind = -1; // read once, at the start
        for (int i = 0; i < 40; ++i) UpdateCameraManager();
        auto& arms = static_cast<CViewModuleArmsOperate&>(Module());
        if (kind == 2) {
            EXPECT_EQ(arms.aimMode, 0);
            EXPECT_NEAR(CameraDistance(View().eye, View().target), 30.0f, 0.5f);
            continue;
        }
        EXPECT_EQ(arms.aimMode, 1) << kind;
        EXPECT_NEAR(View().target.z, 6000.0f, 1e-2f) << kind;
        // Without an actor the operator's motion position is the origin.
        EXPECT_NEAR(View().eye.y, 150.0f, 1e-2f) << kind;
        EXPECT_NEAR(arms.referenceAngles.y, 0.0f, 1e-5f) << "the aim point straight ahead of the leader";
        EXPECT_TRUE(arms.IsActorHidden(Vector4{}, 10.0f, 5)) << "the arms unit";
        EXPECT_TRUE(arms.IsActorHidden(Vector4{}, 10.0f, 0)) << "the operator";
        EXPECT_FALSE(arms.IsActorHidden(Vector4{}, 10.0f, 6)) << "an army nobody controls";
        EXPECT_FALSE(arms.IsActorHidden(Vector4{}, 10.0f, -1));
    }
}

// The close flag turns on below 80 units from the look-at and off only at 160 or more.
TEST_F(CameraManagerTest, TheCloseFlagTurnsOnBelowEightyAndOffAtOneHundredSixty) {
    Activate(CCameraManager::kNormal);
    const struct {
        float distance;
        bool close;
    } rows[] = {{200.0f, false}, {120.0f, false}, {79.0f, true}, {120.0f, true}, {159.0f, true}, {160.0f, false}, {100.0f, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.distance);
        View().SetEye(Vector4{kLookAt.x, kLookAt.y + row.distance * 0.6f, kLookAt.z - row.distance * 0.8f, 1.0f});
        UpdateCameraManager();
        EXPECT_EQ((Module().stateWord & (1u << 4)) != 0, row.close);
    }
}

// The exhibition camera frames the exhibited actor (the origin without one) at the
// showcase's distance plus its zoom, which never leaves [0, 350], through the showcase's
// lens; it draws only that actor, and hands the view back with its points and lens.
float ExhibitDistance(std::uint32_t) { return 1000.0f; }
float ExhibitSide(std::uint32_t, float) { return 20.0f; }
float ExhibitHeight(std::uint32_t, float t) { return 100.0f + 50.0f * t; }
std::int32_t g_exhibitActor = 316;
std::int32_t ExhibitActor(std::uint32_t) { return g_exhibitActor; }

TEST_F(CameraManagerTest, TheExhibitionCameraOrbitsTheExhibitWithinItsZoom) {
    SetCameraExhibitionQueries(SCameraExhibitionQueries{ExhibitDistance, ExhibitSide, ExhibitHeight, ExhibitActor});
    const float fov = View().m_fieldOfViewDegrees;
    Activate(CCameraManager::kExhibition);
    UpdateCameraManager();
    PostUpdateCameraManager();
    EXPECT_FLOAT_EQ(View().m_fieldOfViewDegrees, 16.0f);
    EXPECT_FLOAT_EQ(View().nearDistance, 50.0f);
    // Yaw 0: look-at (w, y, 0), eye (w, y + 10, d).
    EXPECT_NEAR(CameraDistance(View().target, Vector4{20.0f, 100.0f, 0.0f, 1.0f}), 0.0f, 1e-2f);
    EXPECT_NEAR(CameraDistance(View().eye, Vector4{20.0f, 110.0f, 1000.0f, 1.0f}), 0.0f, 1e-2f);

    auto& exhibition = static_cast<CViewModuleExhibition&>(Module());
    const struct {
        float zoom, distance, height;
    } rows[] = {{500.0f, 1350.0f, 150.0f}, {-40.0f, 1000.0f, 100.0f}, {175.0f, 1175.0f, 125.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.zoom);
        exhibition.zoom = row.zoom;
        UpdateCameraManager();
        EXPECT_NEAR(View().eye.z, row.distance, 1e-2f);
        EXPECT_NEAR(View().target.y, row.height, 1e-2f) << "the zoom ratio asked of the showcase";
    }
    exhibition.orbitYaw = 0.5f;
    Camera().ResetExhibitionOrbit(0);
    EXPECT_EQ(exhibition.orbitYaw, 0.0f);
    EXPECT_EQ(exhibition.zoom, 0.0f);

    EXPECT_FALSE(Camera().IsActorCulled(0, kLookAt, 10.0f, 5)) << "no exhibit: nothing culled";
    g_exhibitActor = 300;
    EXPECT_TRUE(Camera().IsActorCulled(0, kLookAt, 10.0f, 5));
    EXPECT_FALSE(Camera().IsActorCulled(0, kLookAt, 10.0f, 300));
    g_exhibitActor = 316;

    Activate(CCameraManager::kPose);
    PostUpdateCameraManager();
    EXPECT_FLOAT_EQ(View().m_fieldOfViewDegrees, fov) << "the default lens again";
    EXPECT_NEAR(CameraDistance(exhibition.savedEye, kEye), 0.0f, 1e-3f);
    SetCameraExhibitionQueries(SCameraExhibitionQueries{});
}
