// The environment system on generated sets: the seven controllers' selection and
// activity, transitions paced by the set being left, the time of day cycling with its
// star fade, rain rolled only where a view's region is open, region hysteresis, one
// pending kind per settled step, a damage zone fading once it is not asked for again,
// weather effects per view, the lights registered with the light manager and the other
// set read from its own package.
#include "engine/core/SafeMemoryAllocator.h"
#include "game/render/LightManager.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageEffects.h"
#include "game/stage/StageEnvSystem.h"
#include "source/system/Random.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tests/game/action/ModulelessActor.h"
#include "tools/fixtures/EnvParamSetWriter.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSunElevation = SStageEnvParam::kLights + 16;
constexpr std::uint32_t kAmbientRed = SStageEnvParam::kAmbient;

struct SRecordedEffect {
    bool play;
    std::uint32_t view;
    std::int32_t effect;
};
class CRecordingEffects final : public IStageEffects {
public:
    void PlayWeatherEffect(std::uint32_t view, std::int32_t effect) override { calls.push_back({true, view, effect}); }
    void StopWeatherEffect(std::uint32_t view, std::int32_t effect) override { calls.push_back({false, view, effect}); }
    std::vector<SRecordedEffect> calls;
};

// Time t's sun at elevation 10 (t + 1), ambient red 0.1 (t + 1), transition 60 + 30 t;
// the rain darker, the locations' ambient red 0.5 + index.
fixtures::Bytes TimeSet(std::uint32_t t) {
    return fixtures::EnvParamSetWriter()
        .Light(0, 1.0f, 0.9f, 0.8f, 10.0f * static_cast<float>(t + 1), 90.0f - 60.0f * static_cast<float>(t), 1.0f)
        .Ambient(0.1f * static_cast<float>(t + 1), 0.2f, 0.3f)
        .PostEffect(2.2f, 0.18f, 0.1f, 4.0f, 0.8f, 0.3f)
        .TransitionTime(60 + 30 * t)
        .Build();
}

// 10 x 10 cells: columns 0..4 region 1 (open, location 0), columns 5..9 region 2
// (roofed, location 1, weather effect 9); automatic time and weather on, rain effect 2,
// special area 3 naming location 2 with effect 40.
std::unique_ptr<fixtures::StageAreaWriter> AreaWriter(std::uint32_t pointLights) {
    auto w = std::make_unique<fixtures::StageAreaWriter>();
    w->Size(10, 10);
    fixtures::StageAreaWriter::SCell open, roofed;
    open.region = open.eyeRegion = 1;
    roofed.region = roofed.eyeRegion = 2;
    w->Cells(0, 0, 4, 9, open).Cells(5, 0, 9, 9, roofed);
    w->RegionB(1, -1, 0, true).RegionB(2, 9, 1, false);
    w->HeaderU16(28, 1).HeaderU16(30, 1).HeaderU16(68, 2).HeaderU16(88 + 6, 40 | (2 << 8));
    for (std::uint32_t t = 0; t < 4; ++t) w->ParamSet(t, TimeSet(t));
    w->ParamSet(4, fixtures::EnvParamSetWriter().Ambient(0.05f, 0.05f, 0.05f).TransitionTime(20).Build());
    for (std::uint32_t l = 0; l < 4; ++l)
        w->ParamSet(5 + l, fixtures::EnvParamSetWriter()
                               .Ambient(0.5f + static_cast<float>(l), 0.2f, 0.3f)
                               .TransitionTime(10)
                               .Build());
    for (std::uint32_t i = 0; i < pointLights; ++i)
        w->PointLight(fixtures::StagePointLight(100.0f * static_cast<float>(i), 0, 0, 1, 1, 1, 500, -1, i % 2 == 1));
    w->SpotLight(fixtures::StageSpotLight(0, 500, 0, 0, -1, 0, 1, 1, 1, 800, 40, 10, 0));
    return w;
}

class StageEnvSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateStageEnvSystem());
        env = GetStageEnvSystem();
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        ASSERT_TRUE(area.Setup(&heap));
        SetStageEffects(&effects);
    }
    void TearDown() override {
        SetStageEffects(nullptr);
        DestroyStageEnvSystem();
        area.Term();
    }
    void Load(std::uint32_t pointLights = 2) {
        const fixtures::Bytes package = AreaWriter(pointLights)->Build();
        ASSERT_TRUE(area.LoadPackage(0, package.data(), package.size())) << package.size() << " " << area.IsLoaded();
    }
    void Place(float x, float z) { env->SetViewPositions(0, {x, 0, z, 1}, {x, 0, z, 1}); }
    void Run(float seconds, float dt = 0.5f) {
        for (float t = 0; t < seconds; t += dt) env->Update(dt);
    }
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    CStageEnvSystem* env = nullptr;
    CStageAreaData area;
    CRecordingEffects effects;
};

TEST_F(StageEnvSystemTest, ControllersSelectTheirSetsAndReportActivity) {
    Load();
    const CStageEnvSystem::SViewRecord& v = env->GetViewRecord(0);
    const SStageEnvParam* table = &env->GetParamSetEntry(0);
    const SStageEnvParam* empty = &env->GetEmptySet();
    CTimeEnvCtrl& time = env->GetTimeCtrl();
    EXPECT_EQ(&time.GetParamSet(5), table + 1);
    EXPECT_EQ(&time.GetParamSet(-1), &GetDefaultParamSet()) << "a negative time is the neutral set";
    EXPECT_EQ(&v.weather->GetParamSet(0), empty);
    EXPECT_EQ(&v.weather->GetParamSet(3), &env->GetParamSetEntry(4));
    EXPECT_EQ(&v.location->GetParamSet(3), &env->GetParamSetEntry(8));
    EXPECT_EQ(&v.location->GetParamSet(5), empty);
    EXPECT_EQ(&v.specialArea->GetParamSet(3), &env->GetParamSetEntry(7)) << "special area 3 names location 2";
    EXPECT_EQ(&v.specialArea->GetParamSet(1), &env->GetParamSetEntry(5)) << "a zero byte names location 0";
    EXPECT_EQ(&v.specialArea->GetParamSet(8), empty);
    EXPECT_EQ(&v.damageZone->GetParamSet(1), &env->GetParamSetEntry(10));
    EXPECT_EQ(&v.damageZone->GetParamSet(-1), &time.current) << "no zone: back to the time of day";
    EXPECT_EQ(&v.sky->GetParamSet(static_cast<std::int8_t>(0xFF)), &env->GetParamSetEntry(8));
    EXPECT_EQ(&v.other->GetParamSet(1), &env->GetParamSetEntry(12));
    EXPECT_EQ(&v.other->GetParamSet(0), empty);

    // Settled after the load: time 0, weather 0, no location, sky and other 0.
    EXPECT_FALSE(time.IsActive());
    EXPECT_FALSE(v.weather->IsActive());
    EXPECT_FALSE(v.location->IsActive());
    EXPECT_FALSE(v.sky->IsActive()) << "sky 0";
    CSkyEnvCtrl sky;
    sky.Reset();
    EXPECT_FALSE(sky.IsActive()) << "0xFF after a reset is off";
    EXPECT_EQ(sky.currentId, -1);
    ASSERT_TRUE(v.location->SetEnv(0, true));
    EXPECT_TRUE(v.location->IsActive());
}

TEST_F(StageEnvSystemTest, TransitionsLastTheLeftSetsTimeAndEndOnTheTargetWhole) {
    Load();
    CStageEnvSystem::SViewRecord& v = env->GetViewRecord(0);
    // Location: from the empty set (2 units) to location 1.
    EXPECT_FALSE(v.location->SetEnv(-1, false)) << "already the target";
    ASSERT_TRUE(v.location->SetEnv(1, false));
    ASSERT_TRUE(v.location->StartTransition());
    EXPECT_FLOAT_EQ(v.location->duration, 2.0f);
    EXPECT_FALSE(v.location->Update(1.0f));
    // Half way from the empty set to location 1's overlay (1.5 against time 0's 0.1).
    EXPECT_NEAR(v.location->current.F(kAmbientRed), 0.7f, 1e-5f);
    // A restart during the transition only becomes pending.
    EXPECT_TRUE(v.location->SetEnv(2, false));
    EXPECT_EQ(v.location->targetId, 1);
    // A huge step ends it at once on the target's whole set.
    EXPECT_TRUE(v.location->Update(1e9f));
    EXPECT_EQ(v.location->currentId, 1);
    EXPECT_EQ(0, std::memcmp(v.location->current.words, env->GetParamSetEntry(6).words, SStageEnvParam::kBytes));
    // The end test is below -0.01: a step landing on -0.005 still blends.
    ASSERT_TRUE(v.location->StartTransition());
    EXPECT_FLOAT_EQ(v.location->duration, env->GetParamSetEntry(6).TransitionTime());
    EXPECT_FALSE(v.location->Update(v.location->duration + 0.005f));
    EXPECT_TRUE(v.location->Update(0.01f));
    EXPECT_EQ(v.location->currentId, 2);
    // A set of time 0 blends over one unit.
    CLocationEnvCtrl neutral;
    neutral.Reset();
    ASSERT_TRUE(neutral.SetEnv(0, false));
    ASSERT_TRUE(neutral.StartTransition());
    EXPECT_FLOAT_EQ(neutral.duration, 1.0f);
}

TEST_F(StageEnvSystemTest, TheTimeOfDayCyclesAtTheSetsPaceWithTheStarsFading) {
    Load();
    Place(1000, 1000);
    CTimeEnvCtrl& time = env->GetTimeCtrl();
    std::vector<std::int32_t> times;
    float fadeInEvening = -1.0f;
    for (std::uint32_t step = 0; step < 2 * 480 && times.size() < 5; ++step) {
        env->Update(0.5f);
        if (times.empty() || times.back() != time.currentId) times.push_back(time.currentId);
        if (time.state == 1 && time.currentId == 2 && time.Progress() > 0.45f && time.Progress() < 0.55f)
            fadeInEvening = env->GetStarFade();
        if (time.state == 1 && time.targetId == 3) {
            EXPECT_TRUE(env->IsSkyNight());
        }
    }
    EXPECT_EQ(times, (std::vector<std::int32_t>{0, 1, 2, 3, 0}));
    EXPECT_NEAR(fadeInEvening, 0.5f, 0.06f);
    EXPECT_FALSE(env->IsSkyNight()) << "the stars go out when morning comes";
    EXPECT_EQ(env->GetTimeChanges(), 4u);
    // Half-way from time 0 to 1 the sun stands between their elevations.
    while (!(time.state == 1 && time.Progress() >= 0.5f)) env->Update(0.5f);
    const float sun = time.current.F(kSunElevation);
    EXPECT_GT(sun, 10.0f);
    EXPECT_LT(sun, 20.0f);
    EXPECT_EQ(env->GetTimeWeatherRow(), 2 + env->GetWeather()) << "at half way the new time's row";
}

TEST_F(StageEnvSystemTest, RainRollsOnlyWhereTheRegionIsOpenAndStopsAfterItsHold) {
    Load();
    ASSERT_TRUE(CViewManager::Get() == nullptr) << "view 0 alone is enabled";
    Place(1000, 1000); // region 1, open
    SetRandomState(1);
    bool rained = false;
    for (std::uint32_t roll = 0; roll < 200 && !rained; ++roll) {
        Run(180.5f, 0.5f);
        rained = env->GetWeather() == 1;
    }
    ASSERT_TRUE(rained) << "a roll below 30 of 100 starts rain";
    EXPECT_FLOAT_EQ(env->GetWeatherLimit(), 600.0f);
    Run(40.0f);
    EXPECT_EQ(env->GetViewRecord(0).weather->currentId, 1);
    EXPECT_EQ(env->GetViewRecord(0).weatherEffect, 2) << "the stage's rain effect";
    // The deferred renderer's rain pass sees the rain of the frame buffer it draws.
    env->RecordDrawView(0, 1);
    EXPECT_TRUE(IsStageEnvRaining(1));
    EXPECT_FALSE(IsStageEnvRaining(2)) << "a buffer the step has not recorded";
    // Under the roof of region 2 the view's weather goes back to none, the stage's stays.
    Place(4000, 1000);
    Run(40.0f);
    EXPECT_EQ(env->GetViewRecord(0).playerRegion, 2);
    EXPECT_EQ(env->GetViewRecord(0).weather->targetId, 0);
    EXPECT_EQ(env->GetWeather(), 1);
    EXPECT_EQ(env->GetViewRecord(0).weatherEffect, 9) << "the roofed region's own effect";
    env->RecordDrawView(0, 2);
    EXPECT_FALSE(IsStageEnvRaining(2)) << "no rain pass under the roof";
    EXPECT_TRUE(IsStageEnvRaining(1)) << "the older frame keeps its own";
    Place(1000, 1000);
    Run(600.0f);
    EXPECT_EQ(env->GetWeather(), 0) << "rain stops after 600 s";
    ASSERT_FALSE(effects.calls.empty());
    EXPECT_TRUE(effects.calls.front().play);
    EXPECT_EQ(effects.calls.front().effect, 2);
}

TEST_F(StageEnvSystemTest, ARegionBorderIsCrossedOnlyTenUnitsInside) {
    Load();
    Place(1000, 1000);
    env->Update(0.01f);
    ASSERT_EQ(env->GetViewRecord(0).playerRegion, 1);
    Place(2505, 1000); // 5 units past the border: the -x probe is still in region 1
    env->Update(0.01f);
    EXPECT_EQ(env->GetViewRecord(0).playerRegion, 1);
    Place(2511, 1000);
    env->Update(0.01f);
    EXPECT_EQ(env->GetViewRecord(0).playerRegion, 2);
    EXPECT_EQ(env->GetViewRecord(0).location->pendingId, 1);
}

TEST_F(StageEnvSystemTest, OnePendingKindStartsPerSettledStepSkyFirst) {
    Load();
    Place(1000, 1000);
    env->Update(0.01f); // the region's location 0 is now pending
    while ((env->GetFlags() & CStageEnvSystem::kLocationPending) != 0 || env->GetViewRecord(0).location->state == 1)
        env->Update(0.5f);
    env->SetSky(0, 1, false);
    env->SetSpecialArea(0, 3, false);
    env->Update(0.01f);
    EXPECT_EQ(env->GetLastChange(), CStageEnvSystem::kSkyChange);
    EXPECT_EQ(env->GetViewRecord(0).specialArea->state, 0) << "the special area waits";
    EXPECT_NE(env->GetFlags() & CStageEnvSystem::kSpecialAreaPending, 0u);
    Run(3.0f);
    EXPECT_EQ(env->GetViewRecord(0).sky->currentId, 1);
    // The other controller is never started by the step.
    env->SetOther(0, 1, false);
    Run(5.0f);
    EXPECT_EQ(env->GetViewRecord(0).other->currentId, 0);
    env->SetOther(0, 1, true);
    EXPECT_TRUE(env->GetViewRecord(0).other->IsActive());
}

TEST_F(StageEnvSystemTest, ADamageZoneFadesOnceItIsNotAskedForAgain) {
    Load();
    Place(1000, 1000);
    Run(30.0f); // settle the region's location
    env->SetDamageZone(0, 1, true);
    env->Update(0.01f);
    EXPECT_EQ(env->GetViewRecord(0).weatherEffect, 17) << "zone 1's effect";
    EXPECT_EQ(env->GetViewRecord(0).damageZone->targetId, -1) << "the step asks for no zone";
    EXPECT_EQ(env->GetViewRecord(0).damageZone->state, 1) << "and fades it";
    Run(5.0f);
    EXPECT_FALSE(env->GetViewRecord(0).damageZone->IsActive());
}

TEST_F(StageEnvSystemTest, LightsAreRegisteredUpTo256AndTheOtherSetIsRead) {
    CLightManager lights;
    lights.Init();
    env->SetLightManager(&lights);
    Load(257);
    EXPECT_EQ(env->GetPointLightCount(), 256u) << "the 257th is skipped";
    EXPECT_EQ(env->GetSpotLightCount(), 1u) << "the reader moved past all the point lights";
    EXPECT_NE(env->GetPointLightHandle(0), CStageEnvSystem::kNoHandle);
    EXPECT_NE(env->GetSpotLightHandle(0), CStageEnvSystem::kNoHandle);
    // Light 1's record turns its shadow off; light 0 casts one.
    EXPECT_NE(lights.GetPointLights().GetRecord(env->GetPointLightHandle(0)).shadowFlag, 0u);
    EXPECT_EQ(lights.GetPointLights().GetRecord(env->GetPointLightHandle(1)).shadowFlag, 0u);
    // The combined set reaches the light manager: view 0's sun and ambient.
    env->ApplyToRenderer(0);
    const CDirectionalLightSet& d = lights.GetDirectionalLights();
    const SDirectionalLight* sun = d.GetRecord(0, d.GetDefaultLightIndex(0, 0));
    ASSERT_NE(sun, nullptr);
    EXPECT_FLOAT_EQ(sun->colour.y, 0.9f);
    EXPECT_NEAR(sun->direction.y, -0.17365f, 1e-4f) << "elevation 10";
    EXPECT_NEAR(sun->direction.x, -0.98481f, 1e-4f) << "azimuth 90: from +x";
    EXPECT_FLOAT_EQ(sun->intensity, 1.0f);
    EXPECT_FLOAT_EQ(lights.GetEnvironmentColour(0).x, 0.1f);

    std::uint8_t other[SStageEnvParam::kBytes];
    const fixtures::Bytes set = fixtures::EnvParamSetWriter().Ambient(0.7f, 0.2f, 0.3f).Build();
    std::memcpy(other, set.data(), sizeof other);
    env->ReadOtherParamSet(other);
    env->SetOther(0, 1, true);
    EXPECT_NEAR(env->GetViewRecord(0).env.F(kAmbientRed), 0.7f, 1e-6f);
    env->SetLightManager(nullptr);
    EXPECT_EQ(env->GetPointLightHandle(0), CStageEnvSystem::kNoHandle);
}

// Under a player's scene light the director darkens the field: the environment's sun,
// fill lights and ambient reach the light manager scaled by its dim. The light's first
// step brings its weight to 0.05; without a motion camera it then holds there (its spot
// light fading), so the dim is 0.95 x 0.8 + 0.2 = 0.96.
TEST_F(StageEnvSystemTest, TheSceneDirectorsLightDarkensTheLightsTheEnvironmentGives) {
    constexpr std::size_t kHeapSize = 4u << 20;
    std::unique_ptr<void, decltype(&std::free)> systemHeap(std::aligned_alloc(64, kHeapSize), &std::free);
    ASSERT_TRUE(SystemHeap::Instance().Initialize(systemHeap.get(), kHeapSize));
    CLightManager lights;
    lights.Init();
    env->SetLightManager(&lights);
    Load();
    CViewSceneDirector::Create();
    CViewSceneDirector& director = *CViewSceneDirector::GetInstance();
    director.Initialize();
    CVeskModuleStatusBase player;
    ModulelessActor body; // no modules: its action time reads 0
    player.SetIdentity(&body, 2, 41, 0);
    player.SetState(1ull << 0);
    const SSceneLightList none;
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(director.PostEvent(&player, &none, CViewSceneDirector::kSceneLight));
        director.ProcessEvents();
    }
    ASSERT_NEAR(director.GetEnvironmentDim(0), 0.96f, 1e-5f);
    env->ApplyToRenderer(0);
    const CDirectionalLightSet& d = lights.GetDirectionalLights();
    EXPECT_NEAR(d.GetRecord(0, d.GetDefaultLightIndex(0, 0))->colour.y, 0.9f * 0.96f, 1e-5f);
    EXPECT_NEAR(lights.GetEnvironmentColour(0).x, 0.1f * 0.96f, 1e-5f);
    // The light let go (kind 3), the environment is as the set gives it once more.
    for (int step = 0; step < 60; ++step) {
        ASSERT_TRUE(director.PostEvent(&player, nullptr, CViewSceneDirector::kSceneLightEnd));
        director.ProcessEvents();
    }
    EXPECT_FLOAT_EQ(director.GetEnvironmentDim(0), 1.0f);
    env->ApplyToRenderer(0);
    EXPECT_FLOAT_EQ(d.GetRecord(0, d.GetDefaultLightIndex(0, 0))->colour.y, 0.9f);
    EXPECT_FLOAT_EQ(lights.GetEnvironmentColour(0).x, 0.1f);
    CViewSceneDirector::Destroy();
    env->SetLightManager(nullptr);
    SystemHeap::Reset();
}

TEST_F(StageEnvSystemTest, TheParagraphsTimeIsSetAtOnce) {
    Load();
    SetStageTimeOfDay(1);
    EXPECT_EQ(env->GetTimeCtrl().currentId, 1);
    EXPECT_EQ(env->GetTimeCtrl().state, 0);
    EXPECT_FLOAT_EQ(env->GetViewRecord(0).env.F(kAmbientRed), 0.2f);
    env->SetTimeWeatherRow(7);
    EXPECT_EQ(env->GetTimeWeatherRow(), 7);
    EXPECT_TRUE(env->IsSkyNight());
    env->SetTimeWeatherRow(99);
    EXPECT_EQ(env->GetTimeWeatherRow(), 0) << "rows outside 0..7 are row 0";
    // Asked from another thread, the time waits for the step to take it, once.
    RequestStageTimeOfDay(-1);
    EXPECT_EQ(TakeRequestedStageTimeOfDay(), -1) << "a negative time asks nothing";
    RequestStageTimeOfDay(2);
    EXPECT_EQ(TakeRequestedStageTimeOfDay(), 2);
    EXPECT_EQ(TakeRequestedStageTimeOfDay(), -1);
}

} // namespace

namespace {

// The step records each frame buffer's rain and deferred values while a drawing thread
// reads the buffer it draws: the records pass between them under their own lock.
TEST(StageEnvDrawThreads, TheStepRecordsWhileTheDrawReads) {
    ASSERT_TRUE(CreateStageEnvSystem());
    CStageEnvSystem* env = GetStageEnvSystem();
    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> reads{0};
    std::thread draw([&] {
        for (std::uint32_t frame = 0; !stop.load(); ++frame) {
            ApplyStageEnvDrawView(0, frame % 3);
            (void)IsStageEnvRaining(frame % 3);
            reads.fetch_add(1);
        }
    });
    for (std::uint32_t step = 0; step < 2000; ++step) {
        env->Update(1.0f / 60.0f);
        env->RecordDrawView(0, step % 3);
    }
    while (reads.load() < 100) std::this_thread::yield();
    stop = true;
    draw.join();
    EXPECT_FALSE(IsStageEnvRaining(0)) << "a stage without rain";
    DestroyStageEnvSystem();
}

// A stage spot's cone from its record's degrees: the inner and outer full angles in
// radians, with the falloff bias - scale x cos(angle off the axis) 0 at the outer edge and
// 1 at the inner one; an inner angle wider than the outer is the outer, angles past 179
// are 179, and a NaN or negative angle is none, so no cone term is ever NaN.
TEST(StageEnvSystem, ASpotsConeTakesTheLightPoolsFormFromItsDegrees) {
    constexpr float kRadian = 3.14159265f / 180.0f;
    struct Case {
        float outer, inner, wantOuter, wantInner;
    };
    const Case cases[] = {{44, 12, 44, 12}, {30, 50, 30, 30}, {200, 190, 179, 179}, {std::nanf(""), 10, 0, 0},
                          {40, -5, 40, 0}, {40, std::nanf(""), 40, 0}};
    for (const Case& c : cases) {
        const Vector4 cone = SpotConeOfAngles(c.outer, c.inner);
        SCOPED_TRACE(std::to_string(c.outer) + ", " + std::to_string(c.inner));
        EXPECT_NEAR(cone.y, c.wantInner * kRadian, 1e-5f);
        EXPECT_NEAR(cone.z, c.wantOuter * kRadian, 1e-5f);
        EXPECT_TRUE(std::isfinite(cone.x) && std::isfinite(cone.w));
        if (c.wantInner < c.wantOuter) {
            EXPECT_NEAR(cone.x - cone.w * std::cos(0.5f * cone.z), 0.0f, 1e-3f);
            EXPECT_NEAR(cone.x - cone.w * std::cos(0.5f * cone.y), 1.0f, 1e-3f);
        }
    }
}

} // namespace
