// A motion's own screen effects through the director: the reserved blur ids of its effect
// list set view 0's spot blur by their window and slot, the reserved shake ids shake the
// camera in the step their start frame falls in.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/effect/EffectModules.h"
#include "game/render/PostEffectManager.h"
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

class ActingActor final : public ModulelessActor {
public:
    CVeskModuleActionBase* GetActionModule() override { return &action; }
    CVeskModuleActionBase action;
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

// An effect event of category 0 naming `id`, over frames [start, end), fading out over `fade`.
std::vector<std::uint8_t> Event(std::uint16_t id, std::uint16_t start, std::uint16_t end, std::int8_t fade = 0) {
    std::vector<std::uint8_t> e(64, 0);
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
