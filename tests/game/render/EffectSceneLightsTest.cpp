// The scene's lights as the effect shaders' light record: the sections in the record's
// order with their counts, the point lights nearest the focus, the deferred shading's
// falloff words and cone cosines, a view without lights, and the draw frame's lights and
// sun as the effect draw takes them (none outside a draw frame).
#include "game/main/Main.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/EffectSceneLights.h"
#include "game/render/LightManager.h"
#include "game/render/PointLightPool.h"
#include "game/render/RenderManager.h"
#include "game/render/SpotLightPool.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

void ExpectVector(const Vector4& v, float x, float y, float z, float w, const char* what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
    EXPECT_FLOAT_EQ(v.w, w) << what;
}

struct Pools {
    std::unique_ptr<CPointLightPool> points = std::make_unique<CPointLightPool>();
    std::unique_ptr<CSpotLightPool> spots = std::make_unique<CSpotLightPool>();
    Pools() {
        points->Init();
        spots->Init();
    }
    // Range 100, ratio 0.5, exponent 1: attenuation (2500, 2, 1, 10000).
    void AddPoint(float x, float red) {
        (void)points->Add(Vector4{x, 0, 0, 1}, Vector4{red, 0.5f, 0.25f, 1}, Vector4{}, 100, 0.5f, 1, -1, 0);
    }
    void AddSpot(float x) {
        SSpotLightDescription d;
        d.position = {x, 50, 0, 1};
        d.direction = {0, -1, 0, 0};
        d.colour = {0.5f, 0.5f, 1, 1};
        d.attenuation = {0.0004f, 3.0f, 0.0f, 2500.0f};
        d.cone = {0, 0.4f, 1.2f, 0};
        (void)spots->Add(d, 1);
    }
    void Build() {
        (void)points->BuildVisibleList(0, Vector4{0, 0, 0, 1}, nullptr);
        (void)spots->BuildVisibleList(0);
    }
};

TEST(EffectSceneLights, TheSunTheTwoNearestPointsTheNearestSpotAndTheAmbientInRecordOrder) {
    Pools pools;
    pools.AddPoint(900, 0.1f); // far
    pools.AddPoint(110, 0.2f); // second nearest the focus at 100
    pools.AddPoint(95, 0.3f);  // nearest
    pools.AddPoint(-400, 0.4f);
    pools.AddSpot(-300);
    pools.AddSpot(120);
    pools.Build();
    const SEffectSceneSun sun{{0, -1, 0, 0}, {2, 1.5f, 1, 7}};
    SEffectSceneLights record;
    CollectEffectSceneLights(*pools.points, *pools.spots, 0, Vector4{100, 0, 0, 1}, &sun, Vector4{0.2f, 0.3f, 0.4f, 0},
                             &record);
    EXPECT_EQ(record.counts, 1u | 2u << 4 | 1u << 8 | 1u << 12);
    const Vector4* v = record.entries;
    ExpectVector(v[0], 0, -1, 0, 0, "sun direction");
    ExpectVector(v[1], 2, 1.5f, 1, 1, "sun colour");
    // Nearest first; the falloff word is the shading's: 1 / (range x ratio)^2, exponent + 1.
    ExpectVector(v[2], 95, 0, 0, 1, "first point");
    ExpectVector(v[3], 0.3f, 0.5f, 0.25f, 1, "first colour");
    ExpectVector(v[5], 1.0f / 2500.0f, 2, 1, 0, "first falloff");
    ExpectVector(v[6], 110, 0, 0, 1, "second point");
    EXPECT_FLOAT_EQ(v[7].x, 0.2f);
    // The spot at 120, its cone's whole and outer cosines of the half angles.
    ExpectVector(v[10], 120, 50, 0, 1, "spot position");
    ExpectVector(v[11], 0, -1, 0, 0, "spot direction");
    ExpectVector(v[12], 0.5f, 0.5f, 1, 1, "spot colour");
    ExpectVector(v[14], 0.0004f, 3, 0, 0, "spot falloff");
    EXPECT_FLOAT_EQ(v[15].x, std::cos(0.2f));
    EXPECT_FLOAT_EQ(v[15].y, std::cos(0.6f));
    // The ambient from straight above: the lit passes give it whole.
    ExpectVector(v[16], 0, 1, 0, 0, "ambient direction");
    ExpectVector(v[17], 0.2f, 0.3f, 0.4f, 1, "ambient colour");
}

TEST(EffectSceneLights, WithoutLightsOrSunOnlyTheAmbientIsListed) {
    Pools pools;
    pools.AddPoint(50, 1.0f);
    pools.Build();
    SEffectSceneLights record;
    // View 1 lists nothing; no sun.
    CollectEffectSceneLights(*pools.points, *pools.spots, 1, Vector4{0, 0, 0, 1}, nullptr, Vector4{0.5f, 0.5f, 0.5f, 0},
                             &record);
    EXPECT_EQ(record.counts, 1u << 12);
    ExpectVector(record.entries[0], 0, 1, 0, 0, "ambient direction first");
    ExpectVector(record.entries[1], 0.5f, 0.5f, 0.5f, 1, "ambient colour");
    // One light: one point section.
    CollectEffectSceneLights(*pools.points, *pools.spots, 0, Vector4{0, 0, 0, 1}, nullptr, Vector4{}, &record);
    EXPECT_EQ(record.counts, 1u << 4 | 1u << 12);
}

class EffectSceneLightsOfTheDrawFrame : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        SetFrameStep(1);
        CViewManager::Create();
        ASSERT_NE(CViewManager::Get(), nullptr);
        CViewManager::Get()->Init();
        CView* view = CViewManager::Get()->GetView(0);
        view->Set({0, 0, -1000, 1}, {0, 0, 200, 1}, {0, 1, 0, 0}, 0, 0.8f, 10.0f, 20000.0f, 16.0f / 9.0f, 0);
        view->Update(false);
        CViewManager::Get()->UpdateCameras();
        lights = std::make_unique<CLightManager>();
        lights->Init();
        frames = std::make_unique<CRenderManager>();
        SetDeferredRendererFrameSource(frames.get());
    }
    void TearDown() override {
        SetDeferredRendererFrameSource(nullptr);
        frames.reset();
        lights.reset();
        CViewManager::Destroy();
        SystemHeapTest::TearDown();
    }
    std::unique_ptr<CLightManager> lights;
    std::unique_ptr<CRenderManager> frames;
};

// The sun is the first directional light the frame published for the view, the ambient
// its environment colour; a frame committed without the light manager's lights takes the
// view's one sun and ambient.
TEST_F(EffectSceneLightsOfTheDrawFrame, TheEffectsTakeTheDrawFramesLightsAndSun) {
    const std::uint32_t near = lights->AddPointLight(Vector4{0, 0, 250, 1}, -1, -1, -1, 0);
    lights->GetPointLights().GetRecord(near).colour = Vector4{1, 0.5f, 0.25f, 1};
    CDirectionalLightSet& set = lights->GetDirectionalLights();
    SDirectionalLight* sun = set.GetRecord(0, set.GetDefaultLightIndex(0, 0));
    ASSERT_NE(sun, nullptr);
    sun->direction = {0, -1, 0, 0};
    sun->colour = {0.6f, 0.5f, 0.4f, 1};
    sun->intensity = 1.0f;
    lights->SetEnvironmentColour(0, {0.25f, 0.35f, 0.45f, 1});
    lights->UpdateFrame();
    ASSERT_EQ(lights->GetPointLights().GetVisibleCount(0), 1u);
    frames->SetViewLighting(0, {0.1f, 0.2f, 0.3f, 1}, {0, -1, 0, 0}, {0.9f, 0.8f, 0.7f, 1});
    SEffectSceneLights record;
    EXPECT_FALSE(BuildEffectSceneLights(0, &record)) << "no draw frame yet";
    struct Case {
        bool withLights;
        Vector4 sun, ambient;
    } cases[] = {{true, {0.6f, 0.5f, 0.4f, 1}, {0.25f, 0.35f, 0.45f, 1}}, {false, {0.9f, 0.8f, 0.7f, 1}, {0.1f, 0.2f, 0.3f, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withLights ? "the frame's lights" : "the view's one sun");
        ASSERT_TRUE(frames->BeginUpdateFrame());
        frames->CommitFrameSnapshot(c.withLights ? lights.get() : nullptr, true);
        frames->EndUpdateFrame();
        ASSERT_TRUE(frames->BeginDrawFrame());
        ASSERT_TRUE(BuildEffectSceneLights(0, &record));
        ExpectVector(record.entries[0], 0, -1, 0, 0, "the sun's direction");
        ExpectVector(record.entries[1], c.sun.x, c.sun.y, c.sun.z, 1, "the sun's colour");
        if (c.withLights) {
            EXPECT_EQ(record.counts, 1u | 1u << 4 | 1u << 12);
            ExpectVector(record.entries[2], 0, 0, 250, 1, "the lamp");
            EXPECT_FLOAT_EQ(record.entries[3].x, 1.0f);
            ExpectVector(record.entries[7], c.ambient.x, c.ambient.y, c.ambient.z, 1, "the ambient");
        } else {
            // The next buffer, never given the manager's lights, lists no lamp.
            EXPECT_EQ(record.counts, 1u | 1u << 12);
            ExpectVector(record.entries[3], c.ambient.x, c.ambient.y, c.ambient.z, 1, "the ambient");
        }
        frames->EndDrawFrame();
    }
}

} // namespace
