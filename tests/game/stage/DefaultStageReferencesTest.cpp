// The generated default stages, loaded through the stage's lifecycle on the null backend
// from the generated archive: the test battle's field (stage 0) and the camp (stage 52)
// load whole, and what their entries name of each other holds: every placed object's
// models are in the stage's model package and its image in the pool package, its
// collision records exist, every gimmick placement found its group, every zone cell lies
// inside the grid, every object stands over the loaded terrain and the marker points the
// stage reads come from the battle.
#include "engine/physics/CollisionContext.h"
#include "game/battle/Battle.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageMarkerList.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageQueries.h"
#include "game/stage/StageResourceManager.h"
#include "game/stage/StageSystem.h"
#include "engine/collision/HeightField.h"
#include "engine/core/System.h"
#include "engine/model/Camera.h"
#include "tools/datagen/StageTerrains.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tests/game/stage/StageNullDevice.h"
#include "tests/tools/datagen/GeneratedDataOnce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// How far below its placed pose a gimmick keeps an object while it rests, by its rules:
// the sinking door (type 2) rests open, 800 down; the spike trap's spike (type 30,
// object 0) rests 200 under its sprung height; the wheel (type 38) keeps its lifted pieces
// (objects 2..5) sunk 145, 200, 270 and 450 until it turns. Every other object stands
// where its placement puts it.
float RestingSink(const SStageObject& o) {
    const SStageObjectGroup* group = o.group;
    if (group == nullptr || group->gimmick == nullptr || group->firstObject == nullptr) return 0.0f;
    const std::ptrdiff_t inGroup = &o - group->firstObject;
    switch (group->gimmick->type) {
    case 2: return inGroup == 0 ? 800.0f : 0.0f;
    case 30: return inGroup == 0 ? 200.0f : 0.0f;
    case 38: {
        constexpr float kLifted[] = {145.0f, 200.0f, 270.0f, 450.0f};
        return inGroup >= 2 && inGroup <= 5 ? kLifted[inGroup - 2] : 0.0f;
    }
    default: return 0.0f;
    }
}

class DefaultStageReferencesTest : public ArchiveFixture, public ::testing::WithParamInterface<std::int32_t> {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
        m_device = std::make_unique<StageNullDevice>();
        ASSERT_NE(m_device->gfx, nullptr);
        m_context = fzgl::CCollisionContext::Create(nullptr, 1, nullptr, 512, true);
        ASSERT_TRUE(OpenDataArchive());
        ClearNextStateFlags(actionflags::kStageWorldInactive);
        SwapTimeState();
        // The terrain comes from the system allocator, whose block in this fixture is too
        // small for a whole stage's terrain: here it draws on the device's heap, so that
        // every check meets the real ground.
        m_system = fzgl::GetSystem();
        ASSERT_NE(m_system, nullptr);
        m_systemAllocator = m_system->m_allocator;
        m_system->m_allocator = &m_device->heap;
    }
    void TearDown() override {
        DestroyStageSystem();
        if (m_system != nullptr) m_system->m_allocator = m_systemAllocator;
        if (m_context != nullptr) fzgl::ReleaseRefLocked(m_context);
        m_device.reset();
        ArchiveFixture::TearDown();
    }
    std::unique_ptr<StageNullDevice> m_device;
    fzgl::CCollisionContext* m_context = nullptr;
    fzgl::CDX11System* m_system = nullptr;
    fzgl::IMemoryAllocator* m_systemAllocator = nullptr;
};

TEST_P(DefaultStageReferencesTest, TheStageLoadsWholeAndItsReferencesHold) {
    const std::int32_t stage = GetParam();
    // The battle's own data of the stage: its marked points are the stage's markers.
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    ASSERT_TRUE(battle->LoadStageData(static_cast<std::uint32_t>(stage)));
    CreateStageSystem();
    ASSERT_NE(CStageMarkerList::Get(), nullptr);
    ASSERT_TRUE(LoadStage(stage));
    const CStageAreaData* area = GetStageAreaData();
    const CStageResourceManager* resources = GetStageResourceManager();
    const CStageObjectManager* objects = GetStageObjectManager();
    ASSERT_NE(resources, nullptr);
    ASSERT_NE(objects, nullptr);
    ASSERT_GT(objects->GetObjectCount(), 0u);
    float width = 0, depth = 0;
    GetStageExtent(&width, &depth);
    EXPECT_EQ(width, static_cast<float>(area->GetWidth()) * CStageAreaData::kCellSize);
    // The ground the objects are checked against is the loaded terrain's, not the
    // queries' floor of a stage without one.
    // (the field's middle, the camp's plateau: both well above the base height).
    const Vector4 raised = stage == 0 ? Vector4{32000.0f, 0.0f, 32000.0f, 1.0f} : Vector4{13000.0f, 0.0f, 11300.0f, 1.0f};
    ASSERT_GT(GetTerrainHeightAndNormal(nullptr, raised), 100.0f) << "the terrain did not load";

    // Models and collision records the objects name.
    for (std::uint32_t i = 0; i < objects->GetObjectCount(); ++i) {
        const SStageObject& o = *objects->GetObject(i);
        for (const std::int16_t model : o.modelIndices) {
            if (model < 0) continue;
            const StageModelEntry* entry = resources->GetGroupModel(0, model);
            EXPECT_TRUE(entry != nullptr && entry->model != nullptr) << "object " << i << " names model " << model;
        }
        // Its image lies in the stage's pool package: a slot of its own, not the default.
        if (o.poolTextureIndex >= 0) {
            EXPECT_TRUE(o.poolTexture != nullptr && o.poolTexture != resources->GetPoolDefaultTexture()) << "object " << i;
        }
        // Inside the field and not under the ground it stands on.
        EXPECT_GE(o.position.x, 0.0f) << "object " << i;
        EXPECT_LT(o.position.x, width) << "object " << i;
        EXPECT_GE(o.position.z, 0.0f) << "object " << i;
        EXPECT_LT(o.position.z, depth) << "object " << i;
        const float ground = GetTerrainHeightAndNormal(nullptr, o.position);
        EXPECT_GE(o.worldBoxMax.y + RestingSink(o), ground - 1.0f)
            << "object " << i << " of group " << (o.group != nullptr ? o.group->index : -1) << " at (" << o.position.x
            << ", " << o.position.y << ", " << o.position.z << ") lies under the terrain";
        EXPECT_LT(o.DistanceClass(), 10) << "object " << i;
    }
    EXPECT_GT(resources->GetCollisionCount(), 0u);

    // Every gimmick placement found its group and every made gimmick has one.
    const CGimmickManager* gimmicks = CGimmickManager::Instance();
    ASSERT_NE(gimmicks, nullptr);
    const CGimmickManager::SCreationCounts counts = gimmicks->GetCreationCounts();
    EXPECT_EQ(counts.created + counts.withoutCreator, counts.placements);
    for (std::uint32_t s = 0; s < CGimmickManager::kGimmicks; ++s) {
        if (const CGimmickBasic* g = gimmicks->GetGimmick(s)) {
            EXPECT_NE(g->group, nullptr) << "gimmick slot " << s;
        }
    }

    // Zone cells inside the grid.
    for (std::uint32_t z = 0; z < CStageZones::kZones; ++z) {
        const std::uint8_t* r = area->GetZones().GetRecord(z);
        if (r == nullptr || CStageZones::IsEmpty(r)) continue;
        for (const std::int32_t part : {CStageZones::kSideA, CStageZones::kSideB}) {
            const std::uint32_t n = part == CStageZones::kSideA ? CStageZones::SideACount(r) : CStageZones::SideBCount(r);
            for (std::uint32_t i = 0; i < n; ++i) {
                std::uint32_t column = 0, row = 0;
                CStageZones::GetSideCell(r, part, i, &column, &row);
                EXPECT_LT(column, area->GetWidth()) << "zone " << z;
                EXPECT_LT(row, area->GetHeight()) << "zone " << z;
            }
        }
    }
    // The ambient sounds name cells of the grid.
    for (std::uint32_t i = 0; i < GetAmbientPointCount(); ++i) {
        Vector4 at{};
        EXPECT_GE(GetAmbientPoint(i, &at), 0) << "sound point " << i;
        EXPECT_LT(at.x, width);
        EXPECT_LT(at.z, depth);
    }
    // The field's three marked points lie on its ground; the camp marks none.
    EXPECT_EQ(CStageMarkerList::GetCount(), stage == 0 ? 3 : 0);
    for (std::int32_t k = 0; k < CStageMarkerList::GetCount(); ++k) {
        Vector4 at{};
        GetMarkerPosition(&at, k);
        EXPECT_EQ(at.w, 1.0f);
        EXPECT_GT(at.x, 0.0f);
        EXPECT_LT(at.x, width);
        EXPECT_LT(at.z, depth);
        EXPECT_FALSE(IsBlockedAreaKindAt(at)) << "marker " << k << " in the void or a blocked patch";
    }
    UnloadStage();
    DestroyStageSystem();
    CBattle::SetInstance(nullptr);
}

// The stage permits the ambient occlusion but not the reflection (no mirror-like ground)
// and leaves the light volume on, and its views carry the shaders' own tuning through the
// day and the rain: every set holds it, so no overlay or blend takes it away.
TEST_P(DefaultStageReferencesTest, TheStagePermitsTheOcclusionWithTheShadersOwnTuningAllDay) {
    const std::int32_t stage = GetParam();
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    ASSERT_TRUE(battle->LoadStageData(static_cast<std::uint32_t>(stage)));
    EXPECT_FALSE(GetStageRenderPermits().exists) << "no stage yet";
    CreateStageSystem();
    ASSERT_TRUE(LoadStage(stage));
    const screenspace::SStagePermits permits = GetStageRenderPermits();
    EXPECT_TRUE(permits.exists);
    EXPECT_EQ(permits.reflection, 0u);
    EXPECT_NE(permits.occlusion, 0u);
    EXPECT_EQ(permits.propagationInhibited, 0u);
    CStageEnvSystem* env = GetStageEnvSystem();
    ASSERT_NE(env, nullptr);
    const screenspace::SReflectionRecord reflection;
    const screenspace::SOcclusionRecord occlusion;
    for (STG_TIME_ID time : {0, 2, 3}) {
        ASSERT_TRUE(env->SetTimeOfDay(time, true)) << "time " << time;
        env->SetWeather(time == 2 ? 1 : 0, true);
        env->RecombineViews(true);
        for (std::uint32_t view = 0; view < 2; ++view) {
            const SStageEnvParam& set = env->GetViewRecord(view).env;
            const screenspace::SReflectionRecord r =
                screenspace::DecodeReflectionRecord(&set.words[SStageEnvParam::kReflection / 4]);
            const screenspace::SOcclusionRecord o =
                screenspace::DecodeOcclusionRecord(&set.words[SStageEnvParam::kOcclusion / 4]);
            const std::string at = "time " + std::to_string(time) + " view " + std::to_string(view);
            EXPECT_EQ(r.sampleCount, reflection.sampleCount) << at;
            EXPECT_EQ(r.step, reflection.step) << at;
            EXPECT_FLOAT_EQ(r.fraction, reflection.fraction) << at;
            EXPECT_FLOAT_EQ(r.fadeStart, reflection.fadeStart) << at;
            EXPECT_FLOAT_EQ(r.fadeEnd, reflection.fadeEnd) << at;
            EXPECT_FLOAT_EQ(r.farDistance, reflection.farDistance) << at;
            EXPECT_FLOAT_EQ(r.edgeFade, reflection.edgeFade) << at;
            EXPECT_EQ(o.pixelSize, occlusion.pixelSize) << at;
            EXPECT_EQ(o.steps, occlusion.steps) << at;
            EXPECT_FLOAT_EQ(o.radius, occlusion.radius) << at;
            EXPECT_FLOAT_EQ(o.angleDegrees, occlusion.angleDegrees) << at;
            EXPECT_FLOAT_EQ(o.occlusionA, occlusion.occlusionA) << at;
            EXPECT_FLOAT_EQ(o.occlusionB, occlusion.occlusionB) << at;
            EXPECT_FLOAT_EQ(o.sharpness, occlusion.sharpness) << at;
        }
    }
    UnloadStage();
    CBattle::SetInstance(nullptr);
}

// The ground the units stand on is the generator's: at every eighth sample of the
// terrain's description the loaded stage answers its height within the heightfield's
// quantisation (the sea floor and the void answer the ground queries' floor, 0), and
// halfway along the steepest edge of dry land (a slope of the hills or the shore) the
// mean of its two ends.
TEST_P(DefaultStageReferencesTest, TheTerrainStandsAtTheGeneratorsHeightsOnItsSlopesToo) {
    const std::int32_t stage = GetParam();
    datagen::StageTerrainHeights source;
    std::string error;
    ASSERT_TRUE(datagen::BuildStageTerrainHeights(OVT_DATAGEN_SOURCES, stage, &source, error)) << error;
    const std::uint32_t row = source.side + 1;
    ASSERT_EQ(source.heights.size(), std::size_t{row} * row);
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    ASSERT_TRUE(battle->LoadStageData(static_cast<std::uint32_t>(stage)));
    CreateStageSystem();
    ASSERT_TRUE(LoadStage(stage));
    const auto [low, high] = std::minmax_element(source.heights.begin(), source.heights.end());
    ASSERT_GT(*high - *low, 100.0f) << "the ground has relief";
    const float tolerance = (*high - *low) * fzgl::kHeightStepScale + 0.01f;
    const auto height = [&](std::uint32_t i, std::uint32_t j) { return source.heights[std::size_t{j} * row + i]; };
    const auto at = [&](float i, float j) { return Vector4{i * source.cell, 0.0f, j * source.cell, 1.0f}; };
    const auto onLand = [&](const Vector4& p) { return IsInsideStage(p) && !IsAreaKind14(p); };
    std::uint32_t steepI = 0, steepJ = 0, landSamples = 0;
    float steepest = -1.0f;
    for (std::uint32_t j = 0; j < row; ++j) {
        for (std::uint32_t i = 0; i < row; ++i) {
            const Vector4 p = at(static_cast<float>(i), static_cast<float>(j));
            const float expected = onLand(p) ? std::clamp(height(i, j), 0.0f, 30000.0f) : 0.0f;
            if (i % 8 == 0 && j % 8 == 0) {
                ASSERT_NEAR(GetTerrainHeightAndNormal(nullptr, p), expected, tolerance) << "sample " << i << ", " << j;
                if (expected > 0.0f) ++landSamples;
            }
            const Vector4 next = at(static_cast<float>(i + 1), static_cast<float>(j));
            if (i + 1 < row && onLand(p) && onLand(next) && height(i, j) > 0.0f && height(i + 1, j) > 0.0f &&
                std::fabs(height(i + 1, j) - height(i, j)) > steepest) {
                steepest = std::fabs(height(i + 1, j) - height(i, j));
                steepI = i;
                steepJ = j;
            }
        }
    }
    // The camp's area voids all but its walled field.
    EXPECT_GT(landSamples, stage == 0 ? 100u : 0u) << "samples on dry land";
    ASSERT_GT(steepest, 10.0f) << "a slope to stand on";
    EXPECT_NEAR(GetTerrainHeightAndNormal(nullptr, at(static_cast<float>(steepI) + 0.5f, static_cast<float>(steepJ))),
                0.5f * (height(steepI, steepJ) + height(steepI + 1, steepJ)), tolerance)
        << "halfway along the slope at sample " << steepI << ", " << steepJ << " (" << steepest << " high)";
    UnloadStage();
    CBattle::SetInstance(nullptr);
}

// Under the alternate lighting the terrain's view reaches twice as far: from 50,000 west of
// stage 0, looking east at it, the view takes no patch while it ends at 40,000 and the
// field's west part at 80,000, and none again once the switch is off.
TEST_F(DefaultStageReferencesTest, TheAlternateLightingDoublesTheTerrainsViewDistance) {
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    ASSERT_TRUE(battle->LoadStageData(0));
    CreateStageSystem();
    ASSERT_TRUE(LoadStage(0));
    CStageManager* stage = CStageManager::GetInstance();
    ASSERT_NE(stage, nullptr);
    fzgl::CCamera camera;
    camera.Set({-50000, 6000, 32000, 1}, {64000, 0, 32000, 1}, {0, 1, 0, 0}, 0, 0.9f, 10.0f, 200000.0f, 16.0f / 9.0f, 0);
    camera.Update(true, true);
    const auto patches = [&] {
        stage->UpdateTerrainView(0, camera);
        return stage->GetTerrainViewPatches(0);
    };
    EXPECT_EQ(patches(), 0u) << "the field lies past the view's end";
    SetStageAlternateLighting(true);
    EXPECT_GT(patches(), 0u) << "the field's west part within twice the distance";
    SetStageAlternateLighting(false);
    EXPECT_EQ(patches(), 0u);
    UnloadStage();
    CBattle::SetInstance(nullptr);
}

INSTANTIATE_TEST_SUITE_P(FieldAndCamp, DefaultStageReferencesTest, ::testing::Values(0, 52));

} // namespace
