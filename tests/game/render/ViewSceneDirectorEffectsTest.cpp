// A motion's own screen effects through the director: the reserved blur ids of its effect
// list set view 0's spot blur by their window and slot (a joint's through view 0's screen),
// the reserved shake ids shake the camera in the step their start frame falls in, and an
// attack object's window centres the blur on what it is aimed at.
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/effect/EffectModules.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/render/PostEffectManager.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tests/game/action/ModulelessActor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Unit 42 is in army slot 5; every other unit has none.
class EffectsTestWorld final : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t unit) const override { return unit == 42 ? 5u : 536u; }
};

// An attack object's action: its window, its time and where it is aimed.
class AimingAction final : public CVeskModuleActionBase {
public:
    const SAttackRecordView* GetAttackRecord() const override { return hasRecord ? &record : nullptr; }
    bool GetAimedPosition(Vector4* out) const override {
        if (aimed) *out = aim;
        return aimed;
    }
    float GetActionTime() const override { return time; }
    SAttackRecordView record;
    bool hasRecord = true;
    bool aimed = true;
    Vector4 aim{0.0f, 0.0f, 1.0f, 1.0f};
    float time = 0.0f;
};

// A body whose every joint stands where the test puts it.
class JointModel final : public CVeskModuleModelBase {
public:
    const Matrix44* GetJointMatrix(std::int32_t) const override { return &joint; }
    Matrix44 joint{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

class ActingActor final : public ModulelessActor {
public:
    CVeskModuleActionBase* GetActionModule() override { return aiming ? &aim : &action; }
    CVeskModuleModelBase* GetModelModule() override { return &model; }
    CVeskModuleActionBase action;
    AimingAction aim;
    JointModel model;
    bool aiming = false;
};

// The list the reader hands out, with the running node's time and step.
std::vector<std::vector<std::uint8_t>> g_events;
std::vector<const std::uint8_t*> g_table;
float g_clock = 0.0f, g_step = 1.0f;

bool ReadTestEvents(const CVeskModuleActionBase*, SEffectEventList* list) {
    *list = SEffectEventList{};
    g_table.clear();
    for (const auto& e : g_events) g_table.push_back(e.data());
    list->events = g_table.data();
    list->tableSize = static_cast<std::uint32_t>(g_table.size());
    list->count = static_cast<std::uint16_t>(g_table.size());
    list->clock = g_clock;
    list->step = g_step;
    return true;
}

// An effect event of category 0 naming `id`, over frames [start, end), fading out over
// `fade`, placed `dx` along x from its joint with no turn and unit scale.
std::vector<std::uint8_t> Event(std::uint16_t id, std::uint16_t start, std::uint16_t end, std::int8_t fade = 0,
                                std::int16_t dx = 0) {
    std::vector<std::uint8_t> e(64, 0);
    e[6] = 10000 & 0xFF, e[7] = 10000 >> 8;
    e[8] = static_cast<std::uint8_t>(dx), e[9] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(dx) >> 8);
    for (int k : {16, 18, 20}) e[k] = 100;
    e[14] = static_cast<std::uint8_t>(id), e[15] = static_cast<std::uint8_t>(id >> 8);
    e[22] = static_cast<std::uint8_t>(start), e[23] = static_cast<std::uint8_t>(start >> 8);
    e[24] = static_cast<std::uint8_t>(end), e[25] = static_cast<std::uint8_t>(end >> 8);
    e[26] = static_cast<std::uint8_t>(fade);
    e[29] = 255;
    return e;
}

class ViewSceneDirectorEffects : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 4u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        SetActionWorld(&m_world);
        ResetTimeState();
        SetEffectEventReader(&ReadTestEvents);
        CViewSceneDirector::Create();
        Director().Initialize();
        m_post = CreatePostEffectManager();
        ASSERT_NE(m_post, nullptr);
    }
    void TearDown() override {
        CViewSceneDirector::Destroy();
        SetEffectEventReader(nullptr);
        g_events.clear();
        SetActionWorld(nullptr);
        SystemHeap::Reset();
        std::free(m_heap);
    }
    static CViewSceneDirector& Director() { return *CViewSceneDirector::GetInstance(); }
    const SPostEffectSlotValues& Blur(std::int32_t unit, std::uint64_t state, float t) {
        CVeskModuleStatusBase source;
        source.SetIdentity(&m_actor, 3, unit, 0);
        source.SetState(state);
        g_clock = t;
        Director().PostEvent(&source, nullptr, CViewSceneDirector::kEffectBlur);
        Director().ProcessEvents();
        Director().RecordView(0);
        return m_post->Pfx().PendingRecord(0).slots[0];
    }
    std::int32_t Technique() const { return m_post->Pfx().PendingRecord(0).technique[0]; }

    void* m_heap = nullptr;
    CPostEffectManager* m_post = nullptr;
    EffectsTestWorld m_world;
    ActingActor m_actor;
    CVeskModuleStatusBase m_source;
};

constexpr std::uint64_t kPlayerOne = 1;

TEST_F(ViewSceneDirectorEffects, TheFirstReservedBlurSetsViewZerosSpotBlurByItsWindowAndSlot) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> events;
        std::int32_t unit;
        std::uint64_t state;
        float t;
        float weight; // 0: no blur this frame
        float y;      // on the 1080-line screen
    };
    const Case cases[] = {
        // Three frames into the six-frame fade-in, halfway up its sweep from 650 to 100.
        {"sweep up", {Event(772, 20, 40, 6)}, 42, kPlayerOne, 23.0f, 0.5f, 375.0f},
        {"sweep up, not yet begun", {Event(772, 20, 40, 6)}, 42, kPlayerOne, 20.0f, 0.0f, 0.0f},
        {"sweep up, fading out", {Event(772, 20, 40, 6)}, 42, kPlayerOne, 38.0f, 2.0f / 6.0f, 100.0f},
        // A fade-out of 0 is none: full to the end frame, then nothing (never 0 / 0).
        {"no fade-out, before its end", {Event(772, 20, 40, 0)}, 42, kPlayerOne, 39.0f, 1.0f, 100.0f},
        {"no fade-out, at its end", {Event(772, 20, 40, 0)}, 42, kPlayerOne, 40.0f, 0.0f, 0.0f},
        {"negative fade-out, past its end", {Event(772, 20, 40, -3)}, 42, kPlayerOne, 41.0f, 0.0f, 0.0f},
        // A shake and a plain effect before it are passed over; the wave swings about
        // the centre by 300 lines over 30 frames.
        {"wave after a shake", {Event(3, 0, 90), Event(774, 20, 21), Event(773, 20, 40, 6)}, 42, kPlayerOne, 23.0f, 0.5f,
         540.0f + 300.0f * 0.58778525f},
        {"sweep down", {Event(777, 20, 40, 6)}, 42, kPlayerOne, 27.5f, 1.0f, 650.0f + 580.0f * 0.5f},
        // Only the player's units, and only a unit with an army slot.
        {"not the player's", {Event(772, 20, 40, 6)}, 42, 0, 23.0f, 0.0f, 0.0f},
        {"no army slot", {Event(772, 20, 40, 6)}, 43, kPlayerOne, 23.0f, 0.0f, 0.0f},
        {"no blur named", {Event(774, 20, 40, 6)}, 42, kPlayerOne, 23.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_events = c.events;
        const SPostEffectSlotValues& slot = Blur(c.unit, c.state, c.t);
        EXPECT_NEAR(slot.blurWeight, c.weight, 1e-5f);
        EXPECT_EQ(Technique(), c.weight > 0.0f ? 1 : 0);
        if (c.weight > 0.0f) {
            EXPECT_NEAR(slot.blurSpotUV[0], 0.5f, 1e-5f);
            EXPECT_NEAR(slot.blurSpotUV[1], c.y / 1080.0f, 1e-5f);
        }
    }
    // The blur is the frame's own: a frame with no event gives none.
    g_events = {Event(772, 20, 40, 6)};
    (void)Blur(42, kPlayerOne, 23.0f);
    Director().ProcessEvents();
    Director().RecordView(0);
    EXPECT_FLOAT_EQ(m_post->Pfx().PendingRecord(0).slots[0].blurWeight, 0.0f);
    EXPECT_EQ(Technique(), 0);
}

// View 0 sees (x, y, z) at (x / z, y / z) on its screen: in front of the eye while z is
// above 0.
class ViewSceneDirectorScreenBlurs : public ViewSceneDirectorEffects {
protected:
    void SetUp() override {
        ViewSceneDirectorEffects::SetUp();
        CViewManager::Create();
        CViewManager::Get()->GetView(0)->m_worldToScreen = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}};
    }
    void TearDown() override {
        CViewManager::Destroy();
        ViewSceneDirectorEffects::TearDown();
    }
    void PlaceJoint(float x, float y, float z) {
        m_actor.model.joint.m[3][0] = x, m_actor.model.joint.m[3][1] = y, m_actor.model.joint.m[3][2] = z;
    }
    // Posts the kinds in order in one step (a motion's from the player's unit, a target's
    // from its attack object) and records view 0.
    const SPostEffectSlotValues& Step(std::initializer_list<std::uint32_t> kinds, float t) {
        m_source.SetIdentity(&m_actor, 3, 42, 0);
        m_source.SetState(kPlayerOne);
        m_aimer.aiming = true;
        m_aimSource.SetIdentity(&m_aimer, 60, 400, 0);
        g_clock = t;
        m_aimer.aim.time = t;
        for (std::uint32_t kind : kinds)
            Director().PostEvent(kind == CViewSceneDirector::kTargetBlur ? &m_aimSource : &m_source, nullptr, kind);
        Director().ProcessEvents();
        Director().RecordView(0);
        return m_post->Pfx().PendingRecord(0).slots[0];
    }
    ActingActor m_aimer;
    CVeskModuleStatusBase m_aimSource;
};

TEST_F(ViewSceneDirectorScreenBlurs, ABlurOnAJointStandsWhereViewZeroSeesTheJoint) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> event;
        Vector4 joint;
        float weight, x, y; // weight 0: no blur this frame
        std::int32_t mode;
        float scaleA;
    };
    const Case cases[] = {
        {"joint in view", Event(770, 20, 40, 6), {1000, 500, 2, 1}, 0.5f, 500, 250, 0, 1.0f},
        // The entry's own placement is carried by the joint.
        {"placed off the joint", Event(771, 20, 40, 6, 200), {1000, 500, 2, 1}, 0.5f, 600, 250, 1, 1.0f},
        {"the wide joint blur", Event(778, 20, 40, 6), {1000, 500, 2, 1}, 0.5f, 500, 250, 0, 1.5f},
        {"right of the screen", Event(770, 20, 40, 6), {4000, 500, 2, 1}, 0.0f, 0, 0, 0, 1.0f},
        // Behind the eye the division would fold the point back onto the screen.
        {"behind the eye", Event(770, 20, 40, 6), {-1000, -500, -2, 1}, 0.0f, 0, 0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_events = {c.event};
        PlaceJoint(c.joint.x, c.joint.y, c.joint.z);
        const SPostEffectSlotValues& slot = Step({CViewSceneDirector::kEffectBlur}, 23.0f);
        EXPECT_NEAR(slot.blurWeight, c.weight, 1e-5f);
        EXPECT_EQ(Technique(), c.weight > 0.0f ? 1 : 0);
        if (c.weight <= 0.0f) continue;
        EXPECT_NEAR(slot.blurSpotUV[0], c.x / 1920.0f, 1e-5f);
        EXPECT_NEAR(slot.blurSpotUV[1], c.y / 1080.0f, 1e-5f);
        EXPECT_EQ(m_post->Pfx().PendingRecord(0).blurWeightTexture, c.mode);
        EXPECT_FLOAT_EQ(slot.velocityScale[0], c.scaleA * 0.005f); // the post effects' own unit
    }
}

TEST_F(ViewSceneDirectorScreenBlurs, AnAttackObjectsWindowCentresTheBlurOnItsTarget) {
    m_aimer.aim.record.directorWindow[0] = 20;
    m_aimer.aim.record.directorWindow[1] = 40;
    struct Case {
        const char* what;
        float t;
        Vector4 aim;
        bool aimed;
        float weight, x, y;
    };
    const Case cases[] = {
        {"fading in", 23.0f, {1920, 1080, 2, 1}, true, 0.5f, 960, 540},
        {"full", 30.0f, {400, 600, 2, 1}, true, 1.0f, 200, 300},
        {"fading out", 38.0f, {400, 600, 2, 1}, true, 2.0f / 6.0f, 200, 300},
        {"not begun", 20.0f, {400, 600, 2, 1}, true, 0.0f, 0, 0},
        {"over", 40.0f, {400, 600, 2, 1}, true, 0.0f, 0, 0},
        {"target off the screen", 30.0f, {400, 2400, 2, 1}, true, 0.0f, 0, 0},
        {"target behind the eye", 30.0f, {-400, -600, -2, 1}, true, 0.0f, 0, 0},
        {"aimed at nothing", 30.0f, {400, 600, 2, 1}, false, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_aimer.aim.aim = c.aim;
        m_aimer.aim.aimed = c.aimed;
        const SPostEffectSlotValues& slot = Step({CViewSceneDirector::kTargetBlur}, c.t);
        EXPECT_NEAR(slot.blurWeight, c.weight, 1e-5f);
        if (c.weight <= 0.0f) continue;
        EXPECT_NEAR(slot.blurSpotUV[0], c.x / 1920.0f, 1e-5f);
        EXPECT_NEAR(slot.blurSpotUV[1], c.y / 1080.0f, 1e-5f);
        EXPECT_EQ(m_post->Pfx().PendingRecord(0).blurWeightTexture, 0);
        EXPECT_FLOAT_EQ(slot.velocityScale[0], 0.005f);
        EXPECT_FLOAT_EQ(slot.velocityScale[1], 0.005f);
    }
    // A motion's own blur of the same step keeps its place: the target's comes second.
    g_events = {Event(772, 20, 40, 6)};
    m_aimer.aim.aim = Vector4{400, 600, 2, 1};
    const SPostEffectSlotValues& slot = Step({CViewSceneDirector::kEffectBlur, CViewSceneDirector::kTargetBlur}, 23.0f);
    EXPECT_NEAR(slot.blurWeight, 0.5f, 1e-5f);
    EXPECT_NEAR(slot.blurSpotUV[1], 375.0f / 1080.0f, 1e-5f);
    EXPECT_EQ(m_post->Pfx().PendingRecord(0).blurWeightTexture, 2);
    EXPECT_EQ(Director().GetFigures().targetBlurFrames, 3u);
}

TEST_F(ViewSceneDirectorEffects, AReservedShakeShakesInTheStepItsStartFrameFallsIn) {
    // Types 0 and 2 at frames 5 and 6, a blur between them; one step of 1.5 frames.
    g_events = {Event(774, 5, 6), Event(772, 5, 20, 6), Event(776, 6, 7)};
    g_step = 1.5f;
    m_source.SetIdentity(&m_actor, 3, 42, 0);
    struct Step {
        float t;
        std::uint64_t shakes;
    };
    // [3.5, 5) holds neither, [4, 5.5) the first, [5, 6.5) both, [6.5, 8) none.
    for (const Step s : {Step{3.5f, 0}, Step{4.0f, 1}, Step{5.0f, 2}, Step{6.5f, 0}}) {
        SCOPED_TRACE(s.t);
        g_clock = s.t;
        const std::uint64_t before = Director().GetFigures().effectShakes;
        Director().PostEvent(&m_source, nullptr, CViewSceneDirector::kEffectShake);
        Director().ProcessEvents();
        EXPECT_EQ(Director().GetFigures().effectShakes - before, s.shakes);
    }
    g_step = 1.0f;
}

} // namespace
