// The reflective shadow map renderer's light camera (the stage's near and far distances
// and pull-back held to their limits, the camera moved back along its own line of sight)
// and the sorting of listed casters by their model kind, with at most 100 kind-2 objects
// a list.
#include "game/render/ReflectiveShadowMapRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ReflectiveShadowMapCamera, TheStageDistancesAreHeldToTheirLimits) {
    const struct {
        const char* name;
        float pullBack, nearDistance, farDistance;
        float wantNear, wantFar, wantMove;
    } cases[] = {
        {"within the limits", 500.0f, 100.0f, 5000.0f, 100.0f, 5000.0f, 500.0f},
        {"too near, too far, pulled back too much", 2500.0f, 10.0f, 9000.0f, 32.0f, 6400.0f, 1000.0f},
        {"no pull-back", 0.0f, 32.0f, 6400.0f, 32.0f, 6400.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fzgl::CCamera camera;
        camera.Set(Vector4{0, 300, -400, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.8f, 1.0f, 100.0f, 1.5f, 0);
        CReflectiveShadowMapRenderer::PlaceLightCamera(camera, c.pullBack, c.nearDistance, c.farDistance);
        EXPECT_FLOAT_EQ(camera.nearDistance, c.wantNear);
        EXPECT_FLOAT_EQ(camera.farDistance, c.wantFar);
        // Eye and target both moved back along the target-to-eye line (0, 0.6, -0.8).
        EXPECT_NEAR(camera.eye.y, 300.0f + 0.6f * c.wantMove, 1e-2f);
        EXPECT_NEAR(camera.eye.z, -400.0f - 0.8f * c.wantMove, 1e-2f);
        EXPECT_NEAR(camera.target.y, 0.6f * c.wantMove, 1e-2f);
        EXPECT_NEAR(camera.target.z, -0.8f * c.wantMove, 1e-2f);
    }
}

TEST(ShadowListFilter, KindsGoToTheirListsAndKindTwoStopsAtOneHundred) {
    SShadowListFilter filter;
    std::uint32_t kindTwo = 0;
    for (std::uint32_t i = 0; i < 101; ++i) kindTwo += filter.Place(2, false) == EShadowList::kActors;
    EXPECT_EQ(kindTwo, 100u) << "the 101st kind-2 object is left out";
    EXPECT_EQ(filter.Place(0, false), EShadowList::kActors) << "kind 0 is not capped";
    EXPECT_EQ(filter.Place(0, true), EShadowList::kNone) << "a skip reference leaves it out";
    EXPECT_EQ(filter.Place(4, false), EShadowList::kStage);
    EXPECT_EQ(filter.Place(5, false), EShadowList::kActors);
    EXPECT_EQ(filter.Place(3, false), EShadowList::kNone);
    SShadowListFilter fresh;
    EXPECT_EQ(fresh.Place(2, true), EShadowList::kNone) << "skipped kind-2 objects take no place";
    EXPECT_EQ(fresh.kindTwoTaken, 0u);
    fresh.directorKeepsShadows = false;
    EXPECT_EQ(fresh.Place(5, false), EShadowList::kNone);
}

} // namespace
