// The spot-light pool: its free ring, a full pool, the parameter words' order and the
// visible table a view builds.
#include "game/render/LightManager.h"
#include "game/render/SpotLightPool.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The attenuation's w carries the squared range, from which the pool takes the root. Green and
// blue are fixed above zero, so a light made with red 0 is still lit.
SSpotLightDescription SpotOf(float red, float range) {
    SSpotLightDescription d;
    d.position = {10, 20, 30, 1};
    d.direction = {0, -1, 0, 0};
    d.colour = {red, 0.5f, 0.25f, 1};
    d.attenuation = {0.5f, 2.0f, 0.0f, range * range};
    d.cone = {0.9f, 0.8f, 0.7f, 0.6f};
    return d;
}

// Free indices are handed out from a queue, so a fresh pool gives 0, 1, 2 and so on. Since 128 is
// no valid index, Add can return it to say that the pool is full.
TEST(SpotLightPool, IndicesComeFirstInFirstOutAndAFullPoolAnswersItsCapacity) {
    auto pool = std::make_unique<CSpotLightPool>();
    pool->Init();
    EXPECT_EQ(pool->GetVisible(0, 0).attenuation.w, 2500.0f) << "the placeholder entries";
    EXPECT_EQ(pool->Add(SpotOf(1, 300), 7), 0u);
    EXPECT_EQ(pool->Add(SpotOf(1, 300), 7), 1u);
    const SSpotLight* first = pool->GetRecord(0);
    // The root of 90000. The two cone words checked next are the cone's y and z.
    EXPECT_FLOAT_EQ(first->range, 300.0f);
    EXPECT_FLOAT_EQ(first->coneWords[0], 0.8f);
    EXPECT_FLOAT_EQ(first->coneWords[1], 0.7f);
    EXPECT_FLOAT_EQ(first->baseColour.y, 0.5f);
    EXPECT_EQ(first->kind, 7);
    pool->Release(0);
    pool->Release(0);
    EXPECT_EQ(pool->GetLiveCount(), 1u);
    EXPECT_EQ(pool->GetFreeCount(), 127u) << "a light released twice is ringed once";
    // The released index waits behind every other free one.
    for (std::uint32_t i = 2; i < CSpotLightPool::kLights; ++i) EXPECT_EQ(pool->Add(SpotOf(1, 1), 0), i);
    // The loop took 2 to 127, which leaves index 0, released earlier, as the last one free.
    EXPECT_EQ(pool->Add(SpotOf(1, 1), 0), 0u);
    EXPECT_EQ(pool->Add(SpotOf(1, 1), 0), CSpotLightPool::kLights) << "all 128 alive";
    // An index past the end is ignored: the live count stays at 128, and asking for its record
    // gives null.
    pool->Release(CSpotLightPool::kLights);
    EXPECT_EQ(pool->GetLiveCount(), CSpotLightPool::kLights);
    EXPECT_EQ(pool->GetRecord(CSpotLightPool::kLights), nullptr);
    SSpotLightDescription damaged = SpotOf(1, 1);
    damaged.attenuation.w = -4.0f;
    // In a full pool this makes 5 the only free index, so the next Add has to return it.
    pool->Release(5);
    EXPECT_EQ(pool->Add(damaged, 0), 5u);
    EXPECT_EQ(pool->GetRecord(5)->range, 0.0f) << "no root of a negative squared range";
}

// Pool indices and list positions are different numbers: once light 1 is skipped, light 2 stands
// at position 1.
TEST(SpotLightPool, AViewListsTheLitLightsInIndexOrder) {
    auto pool = std::make_unique<CSpotLightPool>();
    pool->Init();
    ASSERT_EQ(pool->Add(SpotOf(1, 100), 1), 0u);
    ASSERT_EQ(pool->Add(SpotOf(0, 100), 2), 1u);
    // Written straight into the record, because SpotOf cannot make a black light. The tiny values
    // of either sign show that black is judged with a tolerance, and that the alpha of 1 does not
    // count.
    pool->GetRecord(1)->light.colour = {0.00001f, 0, -0.00001f, 1};
    ASSERT_EQ(pool->Add(SpotOf(0.5f, 100), 3), 2u);
    // The light is named by its pool index 2 here, but its words are read back below by view 0 and
    // list position 1.
    pool->SetParameters(2, 4, 5, 6);
    EXPECT_EQ(pool->BuildVisibleList(0), 2u);
    EXPECT_EQ(pool->GetVisibleKind(0, 0), 1);
    EXPECT_EQ(pool->GetVisibleKind(0, 1), 3) << "the black light is skipped and the next moves up";
    EXPECT_FLOAT_EQ(pool->GetVisible(0, 1).colour.x, 0.5f);
    const std::uint32_t* words = pool->GetVisibleParameters(0, 1);
    EXPECT_EQ(words[0], 4u);
    EXPECT_EQ(words[1], 6u) << "(p, r, q) in field order";
    EXPECT_EQ(words[2], 5u);
    EXPECT_EQ(words[3], 1u);
    EXPECT_EQ(pool->GetVisibleParameters(0, 0)[3], 0u);
    // The record points back to its place in the list, or holds -1 when the light was left out.
    EXPECT_EQ(pool->GetRecord(2)->visibleIndex, 1);
    EXPECT_EQ(pool->GetRecord(1)->visibleIndex, -1);
    EXPECT_EQ(pool->GetRecord(1)->alive, 1) << "a black light stays alive";
    EXPECT_EQ(pool->GetVisibleCount(1), 0u) << "view 1 built nothing";
    pool->Reset();
    EXPECT_EQ(pool->BuildVisibleList(0), 0u);
    EXPECT_EQ(pool->GetLiveCount(), 0u);
}

// UpdateFrame builds the list for view 0 only; other views have to build their own.
TEST(SpotLightPool, TheLightManagerListsViewZerosSpotsEachStep) {
    auto manager = std::make_unique<CLightManager>();
    manager->Init();
    EXPECT_EQ(manager->AddSpotLight(SpotOf(1, 50), 4), 0u);
    manager->UpdateFrame();
    EXPECT_EQ(manager->GetSpotLights().GetVisibleCount(0), 1u);
    EXPECT_EQ(manager->GetSpotLights().GetVisibleCount(1), 0u);
}

} // namespace

namespace {

// A stage world's answers by position: frustum behind y = 0, bounds past x = 6000,
// hidden areas past z = 9000.
class SpotStageTests final : public ILightViewTests {
public:
    // True means that the light is rejected. All three answers ignore the view and the radius, so
    // a light's position alone decides.
    bool IsOutsideStageBounds(std::uint32_t, const Vector4& p, float) const override { return p.x > 6000.0f; }
    bool IsAreaHidden(std::uint32_t, const Vector4& p) const override { return p.z > 9000.0f; }
    bool IsOutsideFrustum(std::uint32_t, const Vector4& p, float) const override { return p.y < 0.0f; }
};

// The frustum test applies at any distance: the second light is dropped although it is only about
// 142 units from the eye at the origin.
TEST(SpotLightPool, TheStageWorldsTestsDropLightsOutsideTheFrustumAndFarOnesOutsideTheStage) {
    auto pool = std::make_unique<CSpotLightPool>();
    pool->Init();
    struct Case {
        const char* what;
        Vector4 position;
        bool listed;
    };
    // The pool is fresh, so each row's number is also its light's index. The third light, at 5500,
    // is far enough to be put to the stage tests and passes them.
    const Case cases[] = {
        {"near, inside", {100, 10, 100, 1}, true},
        {"behind the frustum", {100, -10, 100, 1}, false},
        {"far, inside the stage", {0, 10, 5500, 1}, true},
        {"far, outside the bounds", {6500, 10, 0, 1}, false},
        {"far, in a hidden area", {0, 10, 9500, 1}, false},
    };
    for (const Case& c : cases) {
        SSpotLightDescription d = SpotOf(1, 300);
        d.position = c.position;
        (void)pool->Add(d, 0);
    }
    // The bounds test only counts 5000 units or more from the eye: an eye beside the
    // out-of-bounds light keeps it.
    const SpotStageTests tests;
    EXPECT_EQ(pool->BuildVisibleList(0, Vector4{0, 0, 0, 1}, &tests), 2u);
    // The visible flag belongs to the light and not to a view, so it has to be read before the
    // next build overwrites it.
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(pool->GetRecord(i)->visible != 0, cases[i].listed) << cases[i].what;
    // From x = 6000 the out-of-bounds light is only about 500 units away and is kept. The first
    // and third are now beyond 5000 but inside the stage, while the hidden one, over 11000 away,
    // is still dropped.
    EXPECT_EQ(pool->BuildVisibleList(1, Vector4{6000, 0, 0, 1}, &tests), 3u) << "the eye is beside it";
    EXPECT_EQ(pool->GetRecord(3)->visible, 1);
    EXPECT_EQ(pool->BuildVisibleList(0), 5u) << "without a stage world every lit light is listed";
}

} // namespace
