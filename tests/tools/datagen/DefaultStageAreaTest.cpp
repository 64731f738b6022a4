// The default archive's area packages load through the stage's area data: stage 0, the
// story battles' field, and stage 52, the camp; the field's occluders hide the small
// quad behind its wall.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/collision/CollisionData.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/Camera.h"
#include "engine/model/Occluder.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/action/model/MainModelObject.h"
#include "game/render/LightManager.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvSystem.h"
#include "source/system/FrameStep.h"
#include "tools/datagen/StageAreas.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/StoryFieldCamera.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The occluder sets come from a heap of the test's own (no engine system runs here).
struct SLoadedStage {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1u << 20);
    std::unique_ptr<fzgl::CSafeMemoryAllocator> heap = std::make_unique<fzgl::CSafeMemoryAllocator>();
    std::unique_ptr<CStageAreaData> area = std::make_unique<CStageAreaData>();
    bool loaded = false;
};

SLoadedStage LoadGeneratedStage(std::int32_t stage) {
    SLoadedStage out;
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    EXPECT_NE(archive, nullptr) << error;
    if (archive == nullptr) return out;
    out.heap->Initialize(out.memory.data(), out.memory.size(), 4, 4, 20);
    const bool setUp = out.area->Setup(out.heap.get());
    EXPECT_TRUE(setUp);
    if (!setUp) return out;
    const std::uint8_t* record = archive->index.data() + 32u * (datagen::kStageAreaEntryBase + static_cast<std::uint32_t>(stage));
    EXPECT_EQ(fzgl::ReadImageU32(record + 24), 0u); // stored raw
    out.loaded = out.area->LoadPackage(stage, archive->body.data() + fzgl::ReadImageU32(record), fzgl::ReadImageU32(record + 8));
    return out;
}

TEST(DefaultStageAreas, TheFieldIsAnIslandInTheVoidWithItsWallsZonesAndSounds) {
    SLoadedStage s = LoadGeneratedStage(0);
    ASSERT_TRUE(s.loaded);
    const CStageAreaData& a = *s.area;
    EXPECT_EQ(a.GetWidth(), 128u);
    EXPECT_EQ(a.GetHeight(), 128u);
    EXPECT_EQ(a.GetAreaKind({1000, 0, 1000, 1}), 14);
    EXPECT_EQ(a.GetAreaKind({32000, 0, 32000, 1}), 0);
    EXPECT_EQ(a.GetAreaKind({25250, 0, 25250, 1}), 3) << "a blocked patch";
    EXPECT_EQ(a.GetBaseHeight({37000, 0, 36000, 1}), 2500.0f) << "under the hall's roof";
    EXPECT_EQ(a.GetZones().CountZones(), 3u);
    // The island's border walls of both codes, the patches' and both edge layers.
    std::uint32_t masks[17] = {};
    for (std::uint32_t i = 0; i < a.GetWalls().GetCount(); ++i)
        if (const std::int32_t m = a.GetWalls().GetWall(i).mask; m >= 0 && m <= 16) ++masks[m];
    EXPECT_GT(masks[6], 190u);
    EXPECT_GT(masks[2], masks[6]) << "the patches close only the second code";
    EXPECT_GT(masks[8], 0u);
    EXPECT_GT(masks[16], 0u);
    // The trailing point of kind 255 is dropped.
    EXPECT_EQ(a.GetSoundPointCount(), 2u);
    EXPECT_EQ(a.GetSoundSegmentCount(), 1u);
    // The fine grids: no ground over the void, the story field's raised cells, the
    // model ground under the bridge.
    const StageAreaGrids& g = *a.GetGrids();
    EXPECT_EQ(g.heights[10 * 256 + 10], 30000);
    EXPECT_EQ(g.heights[126 * 256 + 134], 300);
    EXPECT_EQ(g.kinds[10 * 256 + 10], 14);
    // Every 100-unit square under a deck of the generated objects (the bridge) carries
    // model ground, or no height ray is cast there and units walk under the deck.
    datagen::StageTerrainHeights heights;
    std::string error;
    ASSERT_TRUE(datagen::BuildStageTerrainHeights(OVT_DATAGEN_SOURCES, 0, &heights, error)) << error;
    const fixtures::StageObjectFile objects = datagen::StageObjectLayout(0, heights);
    std::uint32_t deckSquares = 0;
    for (const fixtures::StageObjectPlacement& p : objects.placements) {
        const fixtures::StageObjectType& type = objects.types[p.type];
        for (std::uint32_t m = 0; m < type.modelCount; ++m) {
            const fixtures::StageObjectModel& model = objects.models[type.firstModel + m];
            if (model.deckMark != 1) continue;
            // A turned deck (the moving ship's hull heads along x) covers the squares of
            // its box turned about the placement's y.
            const float c = std::fabs(std::cos(p.angles[1])), s = std::fabs(std::sin(p.angles[1]));
            const float hx = 0.5f * (model.boxMax[0] - model.boxMin[0]), hz = 0.5f * (model.boxMax[2] - model.boxMin[2]);
            const float ex = hx * c + hz * s, ez = hx * s + hz * c;
            const float mx = 0.5f * (model.boxMax[0] + model.boxMin[0]) + model.position[0],
                        mz = 0.5f * (model.boxMax[2] + model.boxMin[2]) + model.position[2];
            const float cx = p.position[0] + mx * std::cos(p.angles[1]) + mz * std::sin(p.angles[1]),
                        cz = p.position[2] - mx * std::sin(p.angles[1]) + mz * std::cos(p.angles[1]);
            const float x0 = cx - ex + 0.01f, x1 = cx + ex - 0.01f, z0 = cz - ez + 0.01f, z1 = cz + ez - 0.01f;
            for (auto z = static_cast<std::uint32_t>(z0 / 100.0f); z < static_cast<std::uint32_t>(std::ceil(z1 / 100.0f)); ++z)
                for (auto x = static_cast<std::uint32_t>(x0 / 100.0f); x < static_cast<std::uint32_t>(std::ceil(x1 / 100.0f)); ++x) {
                    const std::uint32_t bit = z * 640 + x;
                    EXPECT_NE(g.groundBits[bit >> 3] & (1u << (bit & 7)), 0) << "square " << x << ", " << z;
                    ++deckSquares;
                }
        }
    }
    EXPECT_GT(deckSquares, 0u) << "stage 0 has a bridge";
}

// The field's lights reach the light manager: the hall's two lamps, the 64 lanterns, four
// of them casting shadows, the casting lamp over where the story battle's units meet (so
// that a unit's cube shadow lies on the ground there), and three spots; every lamp of the
// field hangs 100 to 400 units over the ground beneath it, and its light reaches that
// ground: the deferred shading's falloff ends at the light's range times its inner ratio
// (the attenuation's x is that reach squared), so a lamp hung higher than its reach
// leaves the grass under it unlit. Each lights a pool at least 150 units about the point
// beneath it.
TEST(DefaultStageAreas, TheFieldsLampsHangOverItsFloorAndFiveCastShadows) {
    ASSERT_TRUE(CreateStageEnvSystem());
    CLightManager lights;
    lights.Init();
    GetStageEnvSystem()->SetLightManager(&lights);
    SLoadedStage s = LoadGeneratedStage(0);
    ASSERT_TRUE(s.loaded);
    const CStageEnvSystem& env = *GetStageEnvSystem();
    EXPECT_EQ(env.GetPointLightCount(), 67u);
    EXPECT_EQ(env.GetSpotLightCount(), 3u);
    datagen::StageTerrainHeights heights;
    std::string error;
    ASSERT_TRUE(datagen::BuildStageTerrainHeights(OVT_DATAGEN_SOURCES, 0, &heights, error)) << error;
    std::uint32_t casting = 0, lanterns = 0;
    for (std::uint32_t i = 0; i < env.GetPointLightCount(); ++i) {
        const SPointLight& light = lights.GetPointLights().GetRecord(env.GetPointLightHandle(i));
        if (light.shadowFlag != 0) ++casting;
        const Vector4& p = light.position;
        if (p.x > 36000.0f) continue; // the hall's lamps
        ++lanterns;
        const auto column = static_cast<std::size_t>(p.x / heights.cell + 0.5f);
        const auto row = static_cast<std::size_t>(p.z / heights.cell + 0.5f);
        const float ground = heights.heights[row * (heights.side + 1) + column];
        EXPECT_GT(p.y - ground, 100.0f) << "lantern " << i << " over ground " << ground;
        EXPECT_LT(p.y - ground, 400.0f) << "lantern " << i << " over ground " << ground;
        const float height = p.y - ground, pool = 150.0f;
        EXPECT_GE(light.attenuation.x, height * height + pool * pool)
            << "lantern " << i << " at " << height << " over the ground reaches only " << std::sqrt(light.attenuation.x);
    }
    EXPECT_EQ(lanterns, 65u) << "the 64 lanterns and the lamp over the units";
    EXPECT_EQ(casting, 5u);
    // The spot over the field's centre reaches the ground along its axis, its cone held as
    // the cluster lists read it: inner and outer full angles in radians, inner the narrower.
    std::uint32_t fieldSpots = 0;
    for (std::uint32_t i = 0; i < env.GetSpotLightCount(); ++i) {
        const SSpotLight* spot = lights.GetSpotLights().GetRecord(env.GetSpotLightHandle(i));
        ASSERT_NE(spot, nullptr);
        const SSpotLightDescription& d = spot->light;
        if (d.position.x > 35000.0f) continue; // the hall's two
        ++fieldSpots;
        const auto column = static_cast<std::size_t>(d.position.x / heights.cell + 0.5f);
        const auto row = static_cast<std::size_t>(d.position.z / heights.cell + 0.5f);
        const float along = (d.position.y - heights.heights[row * (heights.side + 1) + column]) / -d.direction.y;
        ASSERT_GT(d.attenuation.x, 0.0f);
        EXPECT_GT(1.0f / d.attenuation.x, 1.2f * along * along) << "the spot's light ends before the ground";
        EXPECT_GT(d.cone.y, 0.0f);
        EXPECT_LT(d.cone.y, d.cone.z);
        EXPECT_LT(d.cone.z, 3.14159265f);
    }
    EXPECT_EQ(fieldSpots, 1u);
    GetStageEnvSystem()->SetLightManager(nullptr);
    DestroyStageEnvSystem();
}

// The lanterns follow their light groups' intensity cycles with the generated presets:
// the orange one of each row flickers as a fire does (up in 4 steps, down in 6, never
// under 55 % of its colour), every other lantern and lamp burns steadily.
TEST(DefaultStageAreas, TheOrangeLanternOfEachRowFlickersLikeAFire) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    const std::uint8_t* presets = archive->index.data() + 32u * CLightManager::kPresetFile;
    ASSERT_EQ(fzgl::ReadImageU32(presets + 24), 0u); // stored raw
    ASSERT_TRUE(CreateStageEnvSystem());
    SetFrameStep(1);
    CLightManager lights;
    lights.Init();
    ASSERT_TRUE(lights.LoadPresetsFrom(archive->body.data() + fzgl::ReadImageU32(presets), fzgl::ReadImageU32(presets + 8)));
    GetStageEnvSystem()->SetLightManager(&lights);
    SLoadedStage s = LoadGeneratedStage(0);
    ASSERT_TRUE(s.loaded);
    const CStageEnvSystem& env = *GetStageEnvSystem();
    const std::uint32_t n = env.GetPointLightCount();
    std::vector<float> low(n, 2.0f), high(n, 0.0f);
    for (int step = 0; step < 20; ++step) {
        lights.UpdateFrame();
        for (std::uint32_t i = 0; i < n; ++i) {
            const SPointLight& light = lights.GetPointLights().GetRecord(env.GetPointLightHandle(i));
            const float scale = light.colour.y / light.baseColour.y;
            low[i] = std::min(low[i], scale);
            high[i] = std::max(high[i], scale);
        }
    }
    std::uint32_t flickering = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SPointLight& light = lights.GetPointLights().GetRecord(env.GetPointLightHandle(i));
        const bool orange = light.baseColour.x == 2.6f && light.baseColour.y == 1.4f && light.baseColour.z == 0.3f;
        if (orange) ++flickering;
        EXPECT_FLOAT_EQ(low[i], orange ? 0.55f : 1.0f) << "light " << i;
        EXPECT_FLOAT_EQ(high[i], 1.0f) << "light " << i;
        EXPECT_EQ(light.intensityPreset, orange ? 13 : -1) << "light " << i;
    }
    EXPECT_EQ(flickering, 8u);
    GetStageEnvSystem()->SetLightManager(nullptr);
    DestroyStageEnvSystem();
}

// Seen from the story battle's field camera, the field's four casting lanterns and the
// casting lamp over where its units meet are the nearest lights that cast, so each takes
// a cube of its own; a unit standing under one of them, the near lantern or the lamp where
// the enemy leader stands, is culled onto some face of that light's cube.
class DefaultStageLanterns : public SystemHeapTest {};

TEST_F(DefaultStageLanterns, TheFiveCastingLampsAreAskedForCubeShadowsFromTheFieldCamera) {
    ASSERT_TRUE(CreateStageEnvSystem());
    CLightManager lights;
    lights.Init();
    GetStageEnvSystem()->SetLightManager(&lights);
    SLoadedStage s = LoadGeneratedStage(0);
    ASSERT_TRUE(s.loaded);
    CViewManager::Create();
    CView* view = CViewManager::Get()->GetView(0);
    view->Setup(nullptr);
    view->SetEye(Vector4{31700.0f, 900.0f, 32700.0f, 1.0f});
    view->SetTarget(Vector4{32000.0f, 300.0f, 31700.0f, 1.0f});
    view->Update(false);
    CViewManager::Get()->UpdateCameras();
    lights.UpdateFrame();
    fixtures::NullGraphics device(32ull << 20);
    // A unit's box under the lantern at (32180, 470, 32150), on the ground 220 below it;
    // one where the story battle's enemy leader stands (30600, 32300), 470 from the foot
    // of the lamp at (30350, 630, 31900), inside the pool it lights 380 below it.
    const struct {
        Vector4 boxMin, boxMax;
    } units[] = {{{32140, 250, 32010, 1}, {32220, 430, 32090, 1}}, {{30560, 250, 32260, 1}, {30640, 430, 32340, 1}}};
    for (const auto& unit : units) {
        auto manager = std::make_unique<CRenderManager>();
        manager->Init();
        CShadowRenderSystem shadows;
        ASSERT_TRUE(manager->BeginUpdateFrame());
        SShadowCasterRecord* record = manager->GetShadowRecord(1, 0);
        record->boxMin[0] = unit.boxMin;
        record->boxMax[0] = unit.boxMax;
        record->objects[0] = reinterpret_cast<CVeskMainModelObject*>(std::uintptr_t{0x10});
        record->boxCount = record->objectCount = 1;
        (void)shadows.PrepareView(*manager, &lights, 0);
        EXPECT_TRUE(shadows.BuildPointLists(*manager, 0));
        (void)shadows.BuildCascadeLists(*manager, 0);
        manager->EndUpdateFrame();
        EXPECT_EQ(shadows.PointRequests(), 5u);
        EXPECT_GT(shadows.PointCastersListed(), 0u) << "the unit at x " << unit.boxMin.x;
        ASSERT_TRUE(manager->BeginDrawFrame());
        EXPECT_EQ(manager->GetShadowValue(), 5u);
        manager->EndDrawFrame();
    }
    CViewManager::Destroy();
    GetStageEnvSystem()->SetLightManager(nullptr);
    DestroyStageEnvSystem();
}

// The ground under (x, z) as a grid of `stride` fine cells draws it, whichever way its
// cells are split into triangles: the lower of the two splits.
float CoarseGround(const datagen::StageTerrainHeights& h, std::uint32_t stride, float x, float z) {
    const float cell = h.cell * static_cast<float>(stride);
    const std::uint32_t cells = h.side / stride;
    const float fx = std::clamp(x / cell, 0.0f, static_cast<float>(cells)), fz = std::clamp(z / cell, 0.0f, static_cast<float>(cells));
    const std::uint32_t ix = std::min(static_cast<std::uint32_t>(fx), cells - 1), iz = std::min(static_cast<std::uint32_t>(fz), cells - 1);
    const float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
    const auto at = [&](std::uint32_t i, std::uint32_t k) { return h.heights[std::size_t{k * stride} * (h.side + 1) + i * stride]; };
    const float a = at(ix, iz), b = at(ix + 1, iz), c = at(ix, iz + 1), d = at(ix + 1, iz + 1);
    const float alongAd = tx >= tz ? a + (b - a) * tx + (d - b) * tz : a + (d - c) * tx + (c - a) * tz;
    const float alongBc = tx + tz <= 1.0f ? a + (b - a) * tx + (c - a) * tz : d + (c - d) * (1.0f - tx) + (b - d) * (1.0f - tz);
    return std::min(alongAd, alongBc);
}

// An occluder hides what lies behind it from every eye, so it must lie inside the ground,
// where nothing behind it can be seen through it anyway. Every point of each of the field's
// quads (its top edge the highest) lies at least 300 under the heightfield, and under the
// coarser grids the terrain draws farther off: cells of 500 up to 4000 across (the second
// level's patches, drawn from 16 km off; the root's never, as every eye stands inside it).
TEST(DefaultStageAreas, TheFieldsOccludersLieInsideTheGround) {
    datagen::StageTerrainHeights heights;
    std::string error;
    ASSERT_TRUE(datagen::BuildStageTerrainHeights(OVT_DATAGEN_SOURCES, 0, &heights, error)) << error;
    ASSERT_EQ(heights.side, 256u);
    const fixtures::CofFile occluders = datagen::FieldOccluders();
    ASSERT_EQ(occluders.quads.size(), 2u);
    for (std::size_t q = 0; q < occluders.quads.size(); ++q) {
        const auto& c = occluders.quads[q].corners;
        float leastBelow = 1e9f, leastBelowCoarse = 1e9f;
        for (int i = 0; i <= 100; ++i) {
            for (int j = 0; j <= 20; ++j) {
                // Along the quad from its top-left (c0) to its top-right (c3) corner, and down.
                const float u = static_cast<float>(i) / 100.0f, v = static_cast<float>(j) / 20.0f;
                float p[3];
                for (int k = 0; k < 3; ++k) {
                    const float top = c[0][k] + (c[3][k] - c[0][k]) * u, bottom = c[1][k] + (c[2][k] - c[1][k]) * u;
                    p[k] = top + (bottom - top) * v;
                }
                leastBelow = std::min(leastBelow, datagen::SampleTerrainHeight(heights, p[0], p[2]) - p[1]);
                for (std::uint32_t stride = 2; stride <= 16; stride *= 2)
                    leastBelowCoarse = std::min(leastBelowCoarse, CoarseGround(heights, stride, p[0], p[2]) - p[1]);
            }
        }
        EXPECT_GE(leastBelow, 300.0f) << "quad " << q;
        EXPECT_GT(leastBelowCoarse, 50.0f) << "quad " << q;
    }
}

// From the story field's camera (behind the leader, looking along +x: the crest 27 degrees
// right of its axis, the wall's ends 18 and 36) the wall in the hill hides the small quad
// behind it and what lies beyond the hill on the line to its crest, not what stands before
// the hill nor beyond it on the hill's foot left of the wall (10 degrees right).
TEST(DefaultStageAreas, TheFieldsWallHidesTheSmallQuadAndWhatLiesBeyondTheHill) {
    SLoadedStage s = LoadGeneratedStage(0);
    ASSERT_TRUE(s.loaded);
    fzgl::COccluder* set = s.area->GetOccluders(0);
    ASSERT_NE(set, nullptr);
    fzgl::CCamera camera;
    storyfield::SetCamera(camera);
    set->Build(camera);
    EXPECT_EQ(set->m_activeCount, 1u) << "the small quad is hidden behind the wall";
    EXPECT_TRUE(set->IsSphereOccluded(fzgl::S_SPHERE{{51000, 900, 42500, 1}, 100})) << "beyond the hill";
    EXPECT_FALSE(set->IsSphereOccluded(fzgl::S_SPHERE{{40000, 800, 37000, 1}, 100})) << "before the hill";
    EXPECT_FALSE(set->IsSphereOccluded(fzgl::S_SPHERE{{49000, 800, 35000, 1}, 100})) << "beside the wall";
}

TEST(DefaultStageAreas, TheCampIsAWalledPlateauWithOneZoneToTheSignpost) {
    SLoadedStage s = LoadGeneratedStage(52);
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.area->GetZones().CountZones(), 1u);
    EXPECT_EQ(s.area->GetAreaKind({13000, 0, 11300, 1}), 0) << "where the leader enters";
    EXPECT_EQ(s.area->GetAreaKind({5000, 0, 5000, 1}), 14);
    // The plateau's rim: 17 x 17 cells, each side walled by both codes.
    EXPECT_EQ(s.area->GetWalls().GetCount(), 2u * 4u * 17u);
}

} // namespace
