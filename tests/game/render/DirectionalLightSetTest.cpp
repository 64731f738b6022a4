// The directional light set: the defaults its start-up adds, its free ring, what a view
// publishes, and the angles of a light direction.
#include "game/main/Main.h"
#include "game/render/DirectionalLightSet.h"
#include "game/render/LightManager.h"
#include "game/render/ViewManager.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Exercises the per-view light records and the lists published from them, first on a bare set and
// then through a light manager. Init fills the rings and leaves a default pair published; Add
// takes a free record, and Publish rebuilds one view's list from the records in use. The tests
// edit records through the pointer GetRecord returns, so a changed colour reaches the published
// list only at the next Publish or the manager's UpdateFrame. The angle test needs no set, as it
// calls a free function with a direction and two outputs.
TEST(DirectionalLightSet, StartUpAddsFourDefaultLightsAndLeavesOneRecord) {
    auto set = std::make_unique<CDirectionalLightSet>();
    set->Init();
    for (std::uint32_t v = 0; v < CDirectionalLightSet::kViews; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(set->GetRecordsInUse(v), 4u);
        EXPECT_EQ(set->GetFreeCount(v), 1u);
        EXPECT_EQ(set->GetPublishedCount(v), 2u) << "the default published pair";
        EXPECT_FLOAT_EQ(set->GetPublished(v, 1).direction.x, 0.85f);
        for (std::uint32_t d = 0; d < 4; ++d) EXPECT_EQ(set->GetDefaultLightIndex(v, d), d);
        const SDirectionalLight* main = set->GetRecord(v, 0);
        EXPECT_EQ(main->flagA, 1);
        EXPECT_EQ(main->wordB, 8u);
        EXPECT_EQ(set->GetRecord(v, 3)->wordB, 0u);
        EXPECT_EQ(main->parameters[0], 3u);
        EXPECT_EQ(main->parameters[2], 1u);
        EXPECT_EQ(main->parametersSet, 1);
        EXPECT_FLOAT_EQ(set->GetIntensity(v, 0), 1.0f);
    }
    EXPECT_EQ(set->Add(0, {1, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0}, 0, 1, 2, 0.5f), 4u) << "the fifth record";
    EXPECT_EQ(set->Add(0, {1, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0}, 0, 1, 2, 0.5f), CDirectionalLightSet::kNone);
    EXPECT_EQ(set->Add(2, {1, 0, 0, 0}, {1, 1, 1, 0}, 0, 0, 0, 1.0f), CDirectionalLightSet::kNone) << "no view 2";
    EXPECT_EQ(set->GetRecord(0, 5), nullptr);
    EXPECT_FLOAT_EQ(set->GetRecord(0, 4)->baseColour.x, 0.5f);
    EXPECT_EQ(set->GetRecordsInUse(1), 4u) << "the views have rings of their own";
}

TEST(DirectionalLightSet, BlackLightsPastTheFirstTwoAreNotPublishedAndTheRestMoveUp) {
    auto set = std::make_unique<CDirectionalLightSet>();
    set->Init();
    ASSERT_EQ(set->Add(0, {0, -1, 0, 0}, {0.25f, 0.5f, 0.75f, 0}, 2, 5, 6, 1.0f), 4u);
    // Exactly black, but its index is below two, so it keeps its place in the list and the lights
    // after it do not shift because of it.
    set->GetRecord(0, 1)->colour = {0, 0, 0, 0};
    // Components of 0.00001 either way still count as black, so the comparison has a tolerance;
    // the 1 in w does not keep the light in the list.
    set->GetRecord(0, 3)->colour = {0.00001f, -0.00001f, 0, 1};
    // Five records are in use and one is skipped, 5 - 1 = 4: places 0 to 2 hold records 0 to 2,
    // and place 3 holds record 4.
    EXPECT_EQ(set->Publish(0), 4u);
    EXPECT_EQ(set->GetPublished(0, 1).colour.x, 0.0f) << "record 1 is published black";
    EXPECT_EQ(set->GetRecord(0, 1)->published, 1);
    EXPECT_EQ(set->GetRecord(0, 3)->published, 0);
    const SPublishedDirectionalLight& moved = set->GetPublished(0, 3);
    EXPECT_FLOAT_EQ(moved.colour.z, 0.75f) << "record 4 takes record 3's place";
    EXPECT_EQ(moved.wordB, 5u);
    EXPECT_EQ(moved.wordC, 6u);
    EXPECT_EQ(moved.flagA, 2);
    EXPECT_EQ(moved.parameters[3], 0u) << "its parameter words were never set";
    EXPECT_EQ(set->GetPublished(0, 0).parameters[3], 1u);
    EXPECT_EQ(set->GetPublished(0, 4).colour.z, 0.0f) << "the place past the count is cleared";

    set->Reset();
    EXPECT_EQ(set->Publish(0), 0u);
    EXPECT_EQ(set->GetPublished(0, 0).direction.y, 0.0f) << "nothing in use: an all-zero list";
    EXPECT_EQ(set->GetFreeCount(0), 0u) << "a reset keeps the ring as it was";
    // The Add at the start took the last free record and Reset gave none back, so this fails
    // although no record is in use.
    EXPECT_EQ(set->Add(0, {0, -1, 0, 0}, {1, 1, 1, 0}, 0, 0, 0, 1.0f), CDirectionalLightSet::kNone);
}

// The expected yaw fits acos(c), negated when x >= 0, where c is -z over the length of (x, z). For
// (-1, -1, -1), c = 1 / sqrt(2) gives 0.7853982, positive since x < 0; the pitch is asin(-y) =
// asin(1), without normalising the whole vector.
TEST(DirectionalLightSet, DirectionsTurnIntoYawAndPitch) {
    struct Case {
        Vector4 direction;
        float yaw, pitch;
    };
    const float half = 1.5707964f;
    const Case cases[] = {
        {{0, -1, 0, 0}, 0.0f, half},                      // straight down: no yaw
        {{0.00001f, 1, -0.00001f, 0}, 0.0f, -half},       // within the epsilon of the axis
        {{0, 0, -1, 0}, 0.0f, 0.0f},                      // c = 1
        {{0, 0, 1, 0}, -3.1415927f, 0.0f},                // c = -1, x >= 0 negates
        {{-1, 0, 0, 0}, half, 0.0f},                      // c exactly 0, x < 0
        {{1, 0, 0, 0}, -half, 0.0f},                      // c exactly 0, x > 0
        {{-1, -1, -1, 0}, 0.7853982f, 1.5707964f},        // pitch from y clamped to 1
    };
    for (const Case& c : cases) {
        // Nine lies outside every expected angle, so an output left unwritten fails the
        // comparison.
        float yaw = 9, pitch = 9;
        LightDirectionToAngles(c.direction, &yaw, &pitch);
        EXPECT_NEAR(yaw, c.yaw, 1e-6f) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        EXPECT_NEAR(pitch, c.pitch, 1e-6f) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
}

// The light manager publishes view 0 each frame step, view 1 only while it is shown.
using DirectionalLightsOfTheManager = SystemHeapTest;
TEST_F(DirectionalLightsOfTheManager, TheLightManagerPublishesTheShownViews) {
    auto manager = std::make_unique<CLightManager>();
    manager->Init();
    CDirectionalLightSet& set = manager->GetDirectionalLights();
    EXPECT_EQ(set.GetRecordsInUse(0), 4u);
    set.GetRecord(0, 2)->colour = {0, 0, 0, 0};
    // Record 2 is blacked out in both views so that the count tells which list was rebuilt: 4 - 1
    // = 3 after a publish, 2 while the default pair stands.
    set.GetRecord(1, 2)->colour = {0, 0, 0, 0};
    manager->UpdateFrame();
    EXPECT_EQ(set.GetPublishedCount(0), 3u);
    EXPECT_EQ(set.GetPublishedCount(1), 2u) << "view 1 keeps its default list";
    CViewManager::Create();
    ASSERT_NE(CViewManager::Get(), nullptr);
    CMain::Instance()->SetScreenFlags(CMain::kDiaryScreenFlag);
    manager->UpdateFrame();
    EXPECT_EQ(set.GetPublishedCount(1), 3u);
    CMain::Instance()->SetScreenFlags(0);
    CViewManager::Destroy();
    manager->Reset();
    EXPECT_EQ(set.GetRecordsInUse(0), 0u);
}

} // namespace
