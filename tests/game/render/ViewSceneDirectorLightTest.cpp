// The director's scene lighting on a light manager of its own: a player's light fading
// in over 20 steps under the motion camera and back over 46, the third fog record eased toward the near fog, and
// which of a motion's light items a step arms.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/data/UnitKey.h"
#include "game/render/CameraManager.h"
#include "game/render/LightManager.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/SystemHeap.h"
#include "tests/game/action/ModulelessActor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class NoArmiesWorld final : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t) const override { return 536u; }
    // The units' keys: none, unless a test names the player's character.
    bool GetUnitKeyOfUnit(std::uint32_t unit, CUnitKey* key) const override {
        if (unit != 41 || playerKey.IsEmpty()) return false;
        *key = playerKey;
        return true;
    }
    CUnitKey playerKey;
};

class ViewSceneDirectorLight : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 4u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        SetActionWorld(&m_world);
        ResetTimeState();
        m_lights = std::make_unique<CLightManager>();
        m_lights->Init();
        // The environment's fog as the lighting finds it, and its main light.
        EngineFogRecord& fog = m_lights->GetFogRecord(2, 0);
        fog.kind = 1;
        fog.start = 1000.0f;
        fog.end = 5000.0f;
        fog.density = 0.5f;
        fog.firstColour = {0.5f, 0.5f, 0.5f, 1.0f};
        m_fog = fog;
        CViewManager::Create();
        CViewSceneDirector::Create();
        Director().Initialize();
        Director().SetLightManager(m_lights.get());
        m_actor.SetIdentity(reinterpret_cast<CVeskDataBase*>(&m_actorStandIn), 1, 40, 0);
        // Player one's unit.
        m_player.SetIdentity(&m_playerActor, 2, 41, 0);
        m_player.SetState(kPlayerOne);
    }
    void TearDown() override {
        Director().SetLightManager(nullptr);
        if (CCameraManager::Get() != nullptr) CCameraManager::Get()->End();
        CCameraManager::Destroy();
        CViewSceneDirector::Destroy();
        CViewManager::Destroy();
        m_lights.reset();
        ResetTimeState();
        SetActionWorld(nullptr);
        SystemHeap::Reset();
        std::free(m_heap);
    }
    static CViewSceneDirector& Director() { return *CViewSceneDirector::GetInstance(); }
    void Step() {
        Director().ProcessEvents();
        Director().RecordView(0);
        SwapTimeState();
    }

    void* m_heap = nullptr;
    NoArmiesWorld m_world;
    std::unique_ptr<CLightManager> m_lights;
    EngineFogRecord m_fog;
    static constexpr std::uint64_t kPlayerOne = 1ull << 0;
    CVeskModuleStatusBase m_actor;
    ModulelessActor m_playerActor; // no modules: its action time reads 0
    CVeskModuleStatusBase m_player;
    alignas(16) unsigned char m_actorStandIn[16] = {};
};

TEST_F(ViewSceneDirectorLight, APlayersLightComesInOverTwentyStepsAndGoesBackOverFortySix) {
    CCameraManager::Create();
    CCameraManager& camera = *CCameraManager::Get();
    camera.Begin();
    camera.RequestMotionView(0);
    UpdateCameraManager();
    ASSERT_TRUE(camera.IsMotionView(0));
    const std::uint32_t published = m_lights->GetDirectionalLights().Publish(0);
    ASSERT_GE(published, 2u);
    const Vector4 main = m_lights->GetDirectionalLights().GetPublished(0, 0).colour;
    const SSceneLightEntry entry;
    const SSceneLightItem item{0, &entry};
    const SSceneLightItem* items[1] = {&item};
    const SSceneLightList list{items, 0, 1};
    // The player's scene-light motion posts its list every step it plays.
    const auto lit = [&] {
        Director().PostEvent(&m_player, &list, CViewSceneDirector::kSceneLight);
        Step();
    };
    // Someone else's light does nothing.
    Director().PostEvent(&m_actor, &list, CViewSceneDirector::kSceneLight);
    Step();
    EXPECT_FALSE(Director().IsSceneLightOn(0));
    EXPECT_FLOAT_EQ(Director().GetEnvironmentDim(0), 1.0f);
    for (int i = 0; i < 19; ++i) lit();
    EXPECT_EQ(Director().GetSceneLightState(0), 1u) << "still fading in after 19 steps";
    EXPECT_NEAR(Director().GetSceneLightBlendA(0), 0.95f, 1e-5f);
    lit();
    EXPECT_EQ(Director().GetSceneLightState(0), 2u) << "fully in after 20 steps";
    EXPECT_FLOAT_EQ(Director().GetSceneLightBlendA(0), 1.0f);
    EXPECT_NEAR(Director().GetEnvironmentDim(0), 0.2f, 1e-6f);
    EXPECT_NEAR(Director().GetSceneDim(0), 0.0f, 1e-6f);
    EXPECT_FALSE(Director().KeepsShadows(0));
    // Character 43 keeps its shadows under the full light; another character does not.
    m_world.playerKey = CUnitKey::Make(42, CUnitKey::kFamilyMember, 0);
    lit();
    EXPECT_FALSE(Director().KeepsShadows(0));
    m_world.playerKey = CUnitKey::Make(43, CUnitKey::kFamilyMember, 0);
    lit();
    EXPECT_TRUE(Director().KeepsShadows(0));
    m_world.playerKey = CUnitKey{};
    // Fully in, the main light is the captured one at 0.02, and the fog has moved 0.3 of
    // the way toward 3000 to 12000, as often as the step records it.
    for (int i = 0; i < 8; ++i) lit();
    const SDirectionalLight* r0 = m_lights->GetDirectionalLights().GetRecord(0, 0);
    EXPECT_NEAR(r0->colour.x, main.x * 0.02f, 1e-6f);
    // The lights the frame is handed are the relit ones.
    EXPECT_NEAR(m_lights->GetDirectionalLights().GetPublished(0, 0).colour.x, main.x * 0.02f, 1e-6f);
    const EngineFogRecord& fog = m_lights->GetFogRecord(2, 0);
    EXPECT_EQ(fog.kind, 4u);
    EXPECT_NEAR(fog.start, 0.7f * 1000.0f + 0.3f * 3000.0f, 1e-2f);
    EXPECT_NEAR(fog.end, 0.7f * 5000.0f + 0.3f * 12000.0f, 1e-2f);
    EXPECT_NEAR(fog.density, 0.35f, 1e-6f);
    EXPECT_NEAR(fog.firstColour.x, 0.35f, 1e-6f);
    EXPECT_NEAR(fog.firstColour.w, 0.7f, 1e-6f);

    // The motion ends; the light then falls 0.022 a step.
    Director().PostEvent(&m_player, nullptr, CViewSceneDirector::kSceneLightEnd);
    EXPECT_EQ(Director().GetSceneLightState(0), 2u);
    int back = 0;
    do {
        Step();
        ++back;
    } while (Director().GetSceneLightState(0) == 5 && back < 1000);
    // 1.0 to 0 takes 46 steps; the state is 6 in the step after both reached 0 (the
    // 47th, counted with the step that began the fade), 0 one later.
    EXPECT_EQ(back, 47);
    EXPECT_EQ(Director().GetSceneLightState(0), 6u);
    EXPECT_FLOAT_EQ(Director().GetSceneLightBlendA(0), 0.0f);
    Step();
    EXPECT_EQ(Director().GetSceneLightState(0), 0u);
    EXPECT_FALSE(Director().IsSceneLightOn(0));
    EXPECT_FLOAT_EQ(Director().GetEnvironmentDim(0), 1.0f);
    // The fog as it was found.
    EXPECT_EQ(fog.kind, m_fog.kind);
    EXPECT_FLOAT_EQ(fog.start, m_fog.start);
    EXPECT_FLOAT_EQ(fog.end, m_fog.end);
    EXPECT_FLOAT_EQ(fog.density, m_fog.density);
    EXPECT_EQ(Director().GetFigures().sceneLights, 1u);
}

// Items due in [t, t + d) arm the spot light: the one at exactly t + d waits for the next
// step. A player's light whose view shows no motion camera lets its spot light go.
TEST_F(ViewSceneDirectorLight, OnlyItemsDueBeforeTPlusDArmTheSpotLight) {
    SSceneLightEntry early, exact;
    early.offset[0] = 1, early.offset[1] = 2, early.offset[2] = 3;
    exact.offset[0] = 9, exact.offset[1] = 9, exact.offset[2] = 9;
    const SSceneLightItem items[3] = {{9, &early}, {10, &early}, {11, &exact}};
    const SSceneLightItem* pointers[3] = {&items[0], &items[1], &items[2]};
    struct Case {
        std::uint32_t first;
        std::uint16_t count;
        float t, d;
        float expectedX;
    };
    for (const Case& c : {Case{1, 2, 10.0f, 1.0f, 1.0f}, Case{2, 1, 10.0f, 1.0f, 0.0f}, Case{2, 1, 10.5f, 1.0f, 9.0f},
                          Case{0, 1, 9.5f, 0.5f, 0.0f}}) {
        Director().Reset();
        Director().SetLightManager(m_lights.get());
        const SSceneLightList list{pointers, c.first, c.count};
        // A fresh parameter record: set up from a black entry at its trigger first.
        const SSceneLightEntry blank;
        const SSceneLightItem blankItem{0, &blank};
        const SSceneLightItem* blankPointer = &blankItem;
        const SSceneLightList reset{&blankPointer, 0, 1};
        Director().BeginSceneLight(0, &m_actor, &reset, 0.0f, 1.0f);
        Director().BeginSceneLight(0, &m_actor, &list, c.t, c.d);
        EXPECT_FLOAT_EQ(Director().GetSceneSpotParameters()[0].x, c.expectedX) << c.first << " at t " << c.t;
    }
    EXPECT_TRUE(Director().IsSceneLightOn(0));
    Step();
    EXPECT_EQ(Director().GetSceneLightState(0), 1u);
    Step();
    EXPECT_EQ(Director().GetSceneLightState(0), 3u) << "no motion camera: the spot light fades";
    Director().EndSceneLight(0);
    EXPECT_EQ(Director().GetSceneLightState(0), 5u);
    EXPECT_FLOAT_EQ(Director().GetSceneLightBlendB(0), 1.0f);
}

} // namespace
