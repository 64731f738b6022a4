// What a frame buffer keeps of the views and the lights: the commit copies them into the
// write buffer, the draw reads the copy while the live objects move on, and the second
// view's part stays as it was while that view is off.
#include "game/main/Main.h"
#include "game/render/LightManager.h"
#include "game/render/PreLightAccessories.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "engine/model/Scene.h"
#include "engine/shader/SceneInputs.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class RenderFrameSnapshot : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        CViewManager::Create();
        ASSERT_NE(CViewManager::Get(), nullptr);
        lights = std::make_unique<CLightManager>();
        lights->Init();
        manager = std::make_unique<CRenderManager>();
    }
    void TearDown() override {
        CMain::Instance()->SetScreenFlags(0);
        manager.reset();
        lights.reset();
        CViewManager::Destroy();
        SystemHeapTest::TearDown();
    }
    // One update frame: the views placed at `x`, the lights' live values stamped with it.
    void Record(float x) {
        CViewManager* views = CViewManager::Get();
        for (std::uint32_t v = 0; v < 2; ++v) {
            views->GetView(v)->SetEye(Vector4{x + static_cast<float>(v), 50.0f, -300.0f, 1.0f});
            views->GetView(v)->Update(false);
            lights->GetFogRecord(1, v).start = x;
            lights->SetEnvironmentColour(v, Vector4{x, 0, 0, 1});
        }
        views->UpdateCameras();
        lights->GetPointLights().SetPosition(light, Vector4{x, 0, 0, 1});
        lights->UpdateFrame();
        ASSERT_TRUE(manager->BeginUpdateFrame());
        manager->CommitFrameSnapshot(lights.get(), true);
        manager->EndUpdateFrame();
    }
    std::unique_ptr<CLightManager> lights;
    std::unique_ptr<CRenderManager> manager;
    std::uint32_t light = 0;
};

TEST_F(RenderFrameSnapshot, TheDrawReadsTheCommittedCopyWhileTheLiveObjectsMoveOn) {
    light = lights->AddPointLight(Vector4{0, 0, 0, 1}, -1, -1, -1, 0);
    lights->GetPointLights().GetRecord(light).colour = Vector4{1, 1, 1, 1};
    EXPECT_EQ(manager->GetDrawView(0), nullptr) << "outside a draw frame";
    Record(100.0f);
    ASSERT_TRUE(manager->BeginDrawFrame());
    // The step goes on: every live value changes, and another frame is recorded.
    Record(200.0f);
    lights->GetPointLights().GetRecord(light).colour = Vector4{0, 0, 0, 0};
    const SFrameSnapshot* frame = manager->GetFrameSnapshot(true);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(manager->GetDrawView(0)->eye.x, 100.0f);
    EXPECT_EQ(frame->fog[0][1].start, 100.0f);
    EXPECT_EQ(frame->environment[0].x, 100.0f);
    EXPECT_EQ(frame->points.GetRecord(light).position.x, 100.0f);
    EXPECT_EQ(frame->points.GetVisibleCount(0), 1u);
    EXPECT_EQ(frame->points.GetRecord(light).colour.x, 1.0f);
    EXPECT_FLOAT_EQ(frame->occlusionScale, 0.7f);
    manager->EndDrawFrame();
    EXPECT_EQ(manager->GetFrameSnapshot(true), nullptr);
}

TEST_F(RenderFrameSnapshot, TheSecondViewKeepsItsLastActiveCameraAndFogWhileItIsOff) {
    CMain::Instance()->SetScreenFlags(CMain::kDiaryScreenFlag);
    Record(10.0f);
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_EQ(manager->GetDrawView(1)->eye.x, 11.0f);
    manager->EndDrawFrame();
    CMain::Instance()->SetScreenFlags(0);
    for (float x : {20.0f, 30.0f}) {
        Record(x);
        ASSERT_TRUE(manager->BeginDrawFrame());
        EXPECT_EQ(manager->GetDrawView(0)->eye.x, x);
        EXPECT_NE(manager->GetDrawView(1)->eye.x, x + 1.0f) << "view 1's camera not refreshed";
        EXPECT_NE(manager->GetFrameSnapshot(true)->fog[1][1].start, x) << "view 1's fog not refreshed";
        EXPECT_EQ(manager->GetFrameSnapshot(true)->environment[1].x, x) << "the environment colours always are";
        manager->EndDrawFrame();
    }
    // Back in buffer 0, written while the view was on: it still holds that frame's view.
    Record(40.0f);
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_EQ(manager->GetDrawView(0)->eye.x, 40.0f);
    EXPECT_EQ(manager->GetDrawView(1)->eye.x, 11.0f);
    EXPECT_EQ(manager->GetFrameSnapshot(true)->fog[1][1].start, 10.0f);
    manager->EndDrawFrame();
}

// The draw hands the scene light set the directional lights its buffer recorded, not the
// live ones the step has moved on to, and a frame with fewer lights leaves none of the
// last frame's behind.
TEST_F(RenderFrameSnapshot, TheDrawBuffersDirectionalLightsBecomeTheSceneLightSet) {
    CViewManager::Get()->Init();
    fzgl::CSceneContext* context = CViewManager::Get()->GetSceneContext();
    ASSERT_NE(context, nullptr);
    CDirectionalLightSet& set = lights->GetDirectionalLights();
    // The defaults red, green, blue and black: black past the first two is not published.
    const Vector4 colours[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}};
    for (std::uint32_t d = 0; d < 4; ++d) set.GetRecord(0, set.GetDefaultLightIndex(0, d))->colour = colours[d];
    Record(1.0f);
    EXPECT_EQ(manager->ApplyFrameDirectionalLights(0, 1), 0u) << "outside a draw frame";
    ASSERT_TRUE(manager->BeginDrawFrame());

    // The step goes on: the first light changes, the fourth lights up.
    set.GetRecord(0, set.GetDefaultLightIndex(0, 0))->colour = Vector4{0.5f, 0.5f, 0.5f, 1};
    set.GetRecord(0, set.GetDefaultLightIndex(0, 3))->colour = Vector4{1, 1, 1, 1};
    Record(2.0f);

    EXPECT_EQ(manager->ApplyFrameDirectionalLights(0, 1), 3u);
    const auto* applied = reinterpret_cast<const fzgl::S_DIRECTIONAL_LIGHT*>(context->Array(fzgl::kLightDirectional));
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(applied[i].color.x, colours[i].x) << i;
        EXPECT_EQ(applied[i].color.y, colours[i].y) << i;
        EXPECT_EQ(applied[i].color.z, colours[i].z) << i;
    }
    manager->EndDrawFrame();
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_EQ(manager->ApplyFrameDirectionalLights(0, 0), 4u) << "the second frame's four";
    EXPECT_EQ(applied[0].color.x, 0.5f);
    manager->EndDrawFrame();

    // Black everywhere past the first two: the count drops to 2, nothing of four stays.
    set.GetRecord(0, set.GetDefaultLightIndex(0, 2))->colour = Vector4{0, 0, 0, 1};
    set.GetRecord(0, set.GetDefaultLightIndex(0, 3))->colour = Vector4{0, 0, 0, 1};
    Record(3.0f);
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_EQ(manager->ApplyFrameDirectionalLights(0, 1), 2u);
    EXPECT_EQ(context->LightCount(fzgl::kLightDirectional), 2u);
    manager->EndDrawFrame();
}

// The stage's record of the first view scales the first four lights of either view by
// the set the selector picks and hands its words to the scene light set; the fifth goes
// as published, and a frame whose commit got no record lights as published.
TEST_F(RenderFrameSnapshot, TheStagesFactorsScaleTheFirstFourLightsAndItsWordsGoWithThem) {
    CViewManager::Get()->Init();
    fzgl::CSceneContext* context = CViewManager::Get()->GetSceneContext();
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->GetLightWordArray(), nullptr);
    CDirectionalLightSet& set = lights->GetDirectionalLights();
    for (std::uint32_t d = 0; d < 4; ++d) set.GetRecord(1, set.GetDefaultLightIndex(1, d))->colour = {1, 1, 1, 1};
    ASSERT_LT(set.Add(1, Vector4{0, -1, 0, 0}, Vector4{1, 1, 1, 1}, 0, 0, 0, 1.0f), CDirectionalLightSet::kLights);
    CMain::Instance()->SetScreenFlags(CMain::kDiaryScreenFlag);
    SFrameEnvironmentLights stage;
    const float first[4] = {2, 3, 4, 5}, second[4] = {0.5f, 0.25f, 0.125f, 0};
    for (std::uint32_t i = 0; i < 4; ++i) {
        stage.first[i] = first[i];
        stage.second[i] = second[i];
        stage.words[i] = 0x100u + i;
    }
    ASSERT_TRUE(manager->BeginUpdateFrame());
    lights->UpdateFrame();
    manager->CommitFrameSnapshot(lights.get(), true);
    manager->SetFrameEnvironmentLights(0, stage);
    manager->EndUpdateFrame();
    ASSERT_TRUE(manager->BeginDrawFrame());
    const auto* applied = reinterpret_cast<const fzgl::S_DIRECTIONAL_LIGHT*>(context->Array(fzgl::kLightDirectional));
    struct Case {
        std::uint32_t selector;
        const float* factors;
    };
    for (const Case& c : {Case{1, first}, Case{0, second}}) {
        EXPECT_EQ(manager->ApplyFrameDirectionalLights(1, c.selector), 5u);
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(applied[i].color.x, c.factors[i]) << c.selector << " " << i;
            EXPECT_EQ(applied[i].color.z, c.factors[i]) << c.selector << " " << i;
        }
        EXPECT_EQ(applied[4].color.y, 1.0f) << "the fifth light goes as published";
    }
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(context->GetLightWordArray()[i], 0x100u + i) << i;
    manager->EndDrawFrame();

    // The next commit gets no record: every light as published, the words as they were.
    context->GetLightWordArray()[0] = 7;
    Record(1.0f);
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_EQ(manager->ApplyFrameDirectionalLights(1, 1), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(applied[i].color.x, 1.0f) << i;
    EXPECT_EQ(context->GetLightWordArray()[0], 7u);
    manager->EndDrawFrame();
}

// What a pass begins its scene with: the draw buffer's lights through the scene light
// set and its environment colour as the ambient; a later frame's set replaces them, and a
// frame committed without a light manager leaves the pass to its own light.
TEST_F(RenderFrameSnapshot, APassTakesItsFramesLightsAndEnvironmentColourAndTheNextFramesReplaceThem) {
    CViewManager::Get()->Init();
    fzgl::CSceneContext* context = CViewManager::Get()->GetSceneContext();
    ASSERT_NE(context, nullptr);
    CDirectionalLightSet& set = lights->GetDirectionalLights();
    SDirectionalLight* sun = set.GetRecord(0, set.GetDefaultLightIndex(0, 0));
    fzgl::S_SCENE_VIEW_BLOCK scene;
    EXPECT_FALSE(manager->FrameSceneLights(0, 1, &scene)) << "outside a draw frame";

    sun->colour = {0.25f, 0.5f, 0.75f, 1};
    Record(0.125f);
    // The first frame: the sun and the three other default lights, white.
    ASSERT_TRUE(manager->BeginDrawFrame());
    sun->colour = {0.875f, 0, 0, 1};
    for (std::uint32_t d = 1; d < 4; ++d) set.GetRecord(0, set.GetDefaultLightIndex(0, d))->colour = {0, 0, 0, 1};
    Record(0.5f);
    ASSERT_TRUE(manager->FrameSceneLights(0, 1, &scene));
    EXPECT_EQ(scene.m_lightCounts[fzgl::kLightDirectional], 4u);
    EXPECT_EQ(scene.m_lights[fzgl::kLightDirectional], context->Array(fzgl::kLightDirectional));
    EXPECT_EQ(scene.Directional()[0].color.y, 0.5f);
    EXPECT_EQ(scene.m_ambient.x, 0.125f);
    EXPECT_EQ(scene.m_ambient.w, 1.0f);
    manager->EndDrawFrame();
    // The second: only the sun and the black second light, which is always published.
    ASSERT_TRUE(manager->BeginDrawFrame());
    ASSERT_TRUE(manager->FrameSceneLights(0, 1, &scene));
    EXPECT_EQ(scene.m_lightCounts[fzgl::kLightDirectional], 2u);
    EXPECT_EQ(scene.Directional()[0].color.x, 0.875f);
    EXPECT_EQ(scene.Directional()[1].color.x, 0.0f);
    EXPECT_EQ(scene.m_ambient.x, 0.5f);
    manager->EndDrawFrame();

    // Three frames without it: the buffers that carried the lights above carry none now.
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(manager->BeginUpdateFrame());
        manager->CommitFrameSnapshot(nullptr, false);
        manager->EndUpdateFrame();
        if (f == 2) break;
        ASSERT_TRUE(manager->BeginDrawFrame());
        manager->EndDrawFrame();
    }
    ASSERT_TRUE(manager->BeginDrawFrame());
    fzgl::S_SCENE_VIEW_BLOCK untouched;
    EXPECT_FALSE(manager->FrameSceneLights(0, 1, &untouched)) << "a frame without the light manager's lights";
    EXPECT_EQ(untouched.m_lightCounts[fzgl::kLightDirectional], 0u);
    EXPECT_EQ(untouched.m_ambient.x, 0.0f);
    manager->EndDrawFrame();
}

TEST(RenderFrameValues, ViewportsAndFlagsGoWithTheirBufferAndStartClearWhenItIsTakenAgain) {
    auto manager = std::make_unique<CRenderManager>();
    manager->SetFrameFlags(4, 1);
    manager->SetFrameViewport(0, fzgl::S_VIEWPORT{640, 360, 0, 0, 0.0f, 1.0f});
    EXPECT_FALSE(manager->TestFrameFlags(~0ull)) << "outside the frames nothing is kept or read";
    EXPECT_EQ(manager->GetFrameViewportCount(), 0u);
    ASSERT_TRUE(manager->BeginUpdateFrame());
    manager->SetFrameFlags(0x30, 7);
    manager->SetFrameViewport(0, fzgl::S_VIEWPORT{1280, 720, 0, 0, 0.0f, 1.0f});
    manager->SetFrameViewport(1, fzgl::S_VIEWPORT{640, 360, 8, 4, 0.0f, 1.0f});
    manager->SetFrameViewport(2, fzgl::S_VIEWPORT{1, 1, 0, 0, 0.0f, 1.0f});
    manager->EndUpdateFrame();
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_TRUE(manager->TestFrameFlags(0x10));
    EXPECT_FALSE(manager->TestFrameFlags(0x01));
    EXPECT_EQ(manager->GetFrameFlagByte(), 7u);
    EXPECT_EQ(manager->GetFrameViewportCount(), 2u) << "a third view is not one";
    EXPECT_EQ(manager->GetDrawFrame()->viewports[1].x, 8u);
    manager->EndDrawFrame();
    // Buffers 1, 2 and then 0 again: each starts without the values of its last frame.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(manager->BeginUpdateFrame());
        manager->EndUpdateFrame();
        ASSERT_TRUE(manager->BeginDrawFrame());
        EXPECT_FALSE(manager->TestFrameFlags(~0ull)) << i;
        EXPECT_EQ(manager->GetFrameViewportCount(), 0u) << i;
        EXPECT_EQ(manager->GetFrameFlagByte(), 0u) << i;
        manager->EndDrawFrame();
    }
}

// The battle's commit hands the stage's record of a view; the draw side gives its first
// or second colour to the pre-light accessory and reads the first published light as the
// frame's sun. A commit without a record, or without the light manager, gives neither.
TEST_F(RenderFrameSnapshot, TheEnvironmentRecordGivesThePreLightColourAndTheSunIsTheFirstPublishedLight) {
    CDirectionalLightSet& set = lights->GetDirectionalLights();
    SDirectionalLight* sun = set.GetRecord(0, set.GetDefaultLightIndex(0, 0));
    ASSERT_NE(sun, nullptr);
    sun->direction = {0.0f, -0.6f, 0.8f, 0.0f};
    sun->colour = {0.5f, 0.4f, 0.3f, 1.0f};
    sun->intensity = 2.0f;
    std::uint32_t record[SFrameEnvironmentRecord::kWords] = {};
    const float colours[8] = {0.9f, 0.8f, 0.7f, 1.0f, 0.3f, 0.2f, 0.1f, 0.5f};
    std::memcpy(record, colours, sizeof colours);
    const float start[4] = {1, 1, 1, 1};
    SetPreLightAmbientScaler(start);
    ASSERT_TRUE(manager->BeginUpdateFrame());
    lights->UpdateFrame();
    manager->CommitFrameSnapshot(lights.get(), true);
    manager->SetFrameEnvironmentRecord(0, record);
    manager->EndUpdateFrame();
    EXPECT_FALSE(manager->ApplyPreLightColor(0, 0)) << "outside a draw frame";
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_FALSE(manager->ApplyPreLightColor(1, 0)) << "view 1 got no record";
    for (std::uint32_t which = 0; which < 2; ++which) {
        ASSERT_TRUE(manager->ApplyPreLightColor(0, which));
        for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(GetPreLightAmbientScaler()[k], colours[4 * which + k]) << which;
    }
    Vector4 direction{}, colour{};
    ASSERT_TRUE(manager->FrameMainLight(0, &direction, &colour));
    const SPublishedDirectionalLight& published = lights->GetDirectionalLights().GetPublished(0, 0);
    EXPECT_EQ(direction.z, 0.8f);
    EXPECT_EQ(colour.x, published.colour.x);
    EXPECT_EQ(colour.z, published.colour.z);
    manager->EndDrawFrame();
    // The next buffer: committed without the manager and without a record.
    ASSERT_TRUE(manager->BeginUpdateFrame());
    manager->CommitFrameSnapshot(nullptr, true);
    manager->EndUpdateFrame();
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_EQ(manager->GetFrameEnvironmentRecord(0), nullptr);
    EXPECT_FALSE(manager->ApplyPreLightColor(0, 0));
    EXPECT_EQ(GetPreLightAmbientScaler()[0], colours[4]) << "the colour stays as it was";
    EXPECT_FALSE(manager->FrameMainLight(0, &direction, &colour));
    manager->EndDrawFrame();
    SetPreLightAmbientScaler(start);
}

} // namespace
