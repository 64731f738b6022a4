// What each view sees of the point lights: casters nearest first then the rest in index
// order, the stage's tests, black and finished lights, the light manager's two views and
// its fog records.
#include "game/main/Main.h"
#include "game/render/LightManager.h"
#include "game/render/ViewManager.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/fixtures/LightPresetWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Refuses by position: x above `boundsX` is outside the stage, z above `hiddenZ` hidden,
// y below 0 outside the frustum.
class PointTests final : public ILightViewTests {
public:
    bool IsOutsideStageBounds(std::uint32_t, const Vector4& p, float) const override { return p.x > boundsX; }
    bool IsAreaHidden(std::uint32_t, const Vector4& p) const override { return p.z > hiddenZ; }
    bool IsOutsideFrustum(std::uint32_t, const Vector4& p, float) const override { return p.y < 0.0f; }
    // At 1e9 neither limit refuses a light until a test lowers it. The frustum check has no such
    // switch: a negative y is refused whatever these hold.
    float boundsX = 1e9f;
    float hiddenZ = 1e9f;
};

// The range 100 and the 0.5 after it give the attenuation.x of 2500 that the tests expect. Green
// and blue are scaled from `red`, so red = 0 makes a black light. The tests name lights by the
// order of these calls, the first being record 0, so a call put in between shifts the indices they
// expect.
std::uint32_t AddAt(CPointLightPool& pool, float x, float y, float z, std::uint32_t shadow, float red = 1.0f) {
    return pool.Add(Vector4{x, y, z, 1}, Vector4{red, red * 0.5f, red * 0.25f, 1}, Vector4{}, 100, 0.5f, 1, -1, shadow);
}

TEST(PointLightVisible, CastersComeNearestFirstThenTheOthersInIndexOrder) {
    auto pool = std::make_unique<CPointLightPool>();
    pool->Init();
    // No list is built yet, so this 2500 is what Init left. It gives the check on slot 5 below its
    // meaning: the 0 found there must have been written by BuildVisibleList.
    EXPECT_FLOAT_EQ(pool->GetVisible(0, 7).attenuation.w, 2500.0f) << "the placeholder after Init";
    const Vector4 eye{0, 0, 0, 1};
    AddAt(*pool, 300, 0, 0, 0);  // 0: plain
    AddAt(*pool, 200, 0, 0, 1);  // 1: caster at 200
    AddAt(*pool, 0, 0, 50, 0);   // 2: plain
    AddAt(*pool, 0, 50, 0, 2);   // 3: caster at 50
    AddAt(*pool, 0, 0, 200, 1);  // 4: caster at 200, after 1 on the tie
    AddAt(*pool, 10, 0, 0, 1, 0.0f); // 5: black
    // Marks on two records that end far apart, record 3 in slot 0 and record 2 in slot 4, to show
    // that these values travel with their light into the sorted table.
    pool->GetRecord(2).flagByte = 9;
    pool->GetRecord(3).parameters[2] = 77;
    // With a null tests pointer no stage or frustum check applies, so the black light is the only
    // one of the six to drop out.
    ASSERT_EQ(pool->BuildVisibleList(0, eye, nullptr), 5u);
    // Record 0 at distance 300 stands before record 2 at 50: distance orders the casters only, and
    // the plain lights keep their index order.
    const std::uint32_t order[] = {3, 1, 4, 0, 2};
    for (std::uint32_t p = 0; p < 5; ++p) {
        // Both directions are checked, record to slot and slot to record. The x position alone
        // could not tell records 2, 3 and 4 apart, as all three have x = 0; visibleIndex does.
        const SPointLight& light = pool->GetRecord(order[p]);
        EXPECT_EQ(light.visibleIndex, static_cast<std::int32_t>(p)) << p;
        EXPECT_TRUE(light.visible);
        EXPECT_FLOAT_EQ(pool->GetVisible(0, p).position.x, light.position.x) << p;
        EXPECT_FLOAT_EQ(pool->GetVisible(0, p).attenuation.x, 2500.0f) << "(100 x 0.5)^2";
    }
    // Record 3 was added with shadow value 2, and 2 comes back: the value is kept as given, not
    // reduced to a yes or no.
    EXPECT_EQ(pool->GetVisibleShadowFlag(0, 0), 2u);
    EXPECT_EQ(pool->GetVisibleParameters(0, 0)[2], 77u);
    EXPECT_EQ(pool->GetVisibleFlagByte(0, 4), 9u);
    EXPECT_EQ(pool->GetVisibleShadowFlag(0, 3), 0u);
    // The black light stays alive and unlisted; the table past the count is cleared.
    EXPECT_TRUE(pool->GetRecord(5).alive);
    EXPECT_EQ(pool->GetRecord(5).visibleIndex, -1);
    EXPECT_FLOAT_EQ(pool->GetVisible(0, 5).attenuation.w, 0.0f);
    // Only view 0 was built. Each view has its own list, so view 1 still counts nothing.
    EXPECT_EQ(pool->GetVisibleCount(1), 0u);
}

TEST(PointLightVisible, TheStagesTestsDropFarLightsOutsideAndAnyOutsideTheFrustum) {
    auto pool = std::make_unique<CPointLightPool>();
    pool->Init();
    PointTests tests;
    // Both limits sit below the distances used, so distance alone decides between the refused
    // lights: 2000 and 4000 stay, 6000 goes. Light 4 is only 1 away and still drops, as nearness
    // does not excuse a light outside the frustum.
    tests.boundsX = 1000.0f;
    tests.hiddenZ = 1000.0f;
    const Vector4 eye{0, 0, 0, 1};
    AddAt(*pool, 2000, 0, 0, 1);  // 0: outside the stage but near: kept, casts no shadow
    AddAt(*pool, 6000, 0, 0, 1);  // 1: outside and far: dropped
    AddAt(*pool, 0, 0, 6000, 0);  // 2: hidden and far: dropped
    AddAt(*pool, 0, 0, 4000, 0);  // 3: hidden but near: kept
    AddAt(*pool, 0, -1, 0, 0);    // 4: outside the frustum: dropped
    ASSERT_EQ(pool->BuildVisibleList(1, eye, &tests), 2u);
    EXPECT_EQ(pool->GetRecord(0).visibleIndex, 0);
    // The light was added with shadow value 1; the 0 in its slot shows that a light kept outside
    // the stage loses its shadow for this view.
    EXPECT_EQ(pool->GetVisibleShadowFlag(1, 0), 0u);
    EXPECT_EQ(pool->GetRecord(3).visibleIndex, 1);
    for (std::uint32_t i : {1u, 2u, 4u}) EXPECT_FALSE(pool->GetRecord(i).visible) << i;
}

TEST(PointLightVisible, ADescriptionIsCopiedAndItsRangeIsTheRootOfItsSquare) {
    auto pool = std::make_unique<CPointLightPool>();
    pool->Init();
    SPointLightDescription d;
    d.position = {1, 2, 3, 1};
    d.colour = {1, 1, 1, 1};
    // The first value is (40 x 0.25)^2 = 100 and the last 40^2 = 1600. AddFromDescription has only
    // that square to go by, so the light's range below comes back as the root of 1600.
    SetPointLightAttenuation(&d, 40.0f, 0.25f, 2.0f);
    EXPECT_FLOAT_EQ(d.attenuation.x, 100.0f);
    EXPECT_FLOAT_EQ(d.attenuation.y, 3.0f);
    EXPECT_FLOAT_EQ(d.attenuation.z, 1.0f);
    EXPECT_FLOAT_EQ(d.attenuation.w, 1600.0f);
    const std::uint32_t index = pool->AddFromDescription(d, 4, 1, 6, true);
    const SPointLight& light = pool->GetRecord(index);
    EXPECT_FLOAT_EQ(light.range, 40.0f);
    EXPECT_FLOAT_EQ(light.attenuation.x, 100.0f);
    EXPECT_FLOAT_EQ(light.fadeIn, 180.0f);
    EXPECT_EQ(light.flagByte, 6u);
    EXPECT_EQ(light.intensityPreset, 4);
    // A negative square has no real root; the range must then be 0 and not a NaN. The first light
    // is unaffected, since it holds its own copy of the description.
    d.attenuation.w = -1.0f;
    EXPECT_FLOAT_EQ(pool->GetRecord(pool->AddFromDescription(d, -1, 0, 0, false)).range, 0.0f);
}

class LightManagerViews : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        // The step is fixed because the tests count updates: the one-shot light below must finish
        // its cycle within six of them.
        SetFrameStep(1);
        CViewManager::Create();
        // A fatal failure here leaves SetUp before `lights` exists. GoogleTest then skips the test
        // body but still runs TearDown.
        ASSERT_NE(CViewManager::Get(), nullptr);
        CViewManager::Get()->Init();
        lights = std::make_unique<CLightManager>();
        lights->Init();
    }
    void TearDown() override {
        CViewManager::Destroy();
        SystemHeapTest::TearDown();
    }
    std::unique_ptr<CLightManager> lights;
};

TEST_F(LightManagerViews, AHiddenSecondViewKeepsItsLastList) {
    const Vector4 at{0, 0, 0, 1};
    const std::uint32_t a = lights->AddPointLight(at, -1, -1, -1, 0);
    // The colour is set by hand since a black light would not be listed, and the counts below
    // would say nothing about the views.
    lights->GetPointLights().GetRecord(a).colour = Vector4{1, 1, 1, 1};
    // With this flag up the second view is updated too, which gives it a list of one light to
    // keep.
    CMain::Instance()->SetScreenFlags(CMain::kDiaryScreenFlag);
    lights->UpdateFrame();
    EXPECT_EQ(lights->GetPointLights().GetVisibleCount(1), 1u);
    CMain::Instance()->SetScreenFlags(0);
    (void)lights->AddPointLight(at, -1, -1, -1, 0);
    // The index returned by the second add is dropped, so this relies on that light being record
    // 1.
    lights->GetPointLights().GetRecord(1).colour = Vector4{1, 1, 1, 1};
    lights->UpdateFrame();
    // View 0 sees both lights while view 1 stays at 1: its list is neither rebuilt nor emptied
    // while it is hidden.
    EXPECT_EQ(lights->GetPointLights().GetVisibleCount(0), 2u);
    EXPECT_EQ(lights->GetPointLights().GetVisibleCount(1), 1u);
}

TEST_F(LightManagerViews, AOneShotLightThatEndsBlackStillGoes) {
    fixtures::LightPresets p;
    // The tables are filled one place past the preset number: colours[1] is the colour preset 0
    // asked for below, and intensities[3] is preset 2.
    p.colours[1] = {1.0f, 1.0f, 1.0f};
    // Preset 2: a 4-sixtieth cycle with no floor, once: it ends on k = 0, black.
    p.intensities[3] = {2.0f, 2.0f, 0.0f, 0.0f, 0.0f, 1};
    const fixtures::Bytes file = fixtures::WriteLightPresets(p);
    ASSERT_TRUE(lights->LoadPresetsFrom(file.data(), file.size()));
    const std::uint32_t index = lights->AddPointLight(Vector4{0, 0, 0, 1}, 0, -1, 2, 0);
    // Six updates cover the cycle of four with two to spare. By then the light is black and in no
    // view's list, so its removal must not depend on being visible.
    for (int i = 0; i < 6; ++i) lights->UpdateFrame();
    EXPECT_FALSE(lights->GetPointLights().GetRecord(index).alive);
    EXPECT_EQ(lights->GetPointLights().GetLiveCount(), 0u);
}

TEST_F(LightManagerViews, FogRecordsStartAsTheScenesScatteringFog) {
    // Read straight after Init, with no frame updated. The 2.139 shows that a fog colour may
    // exceed 1.
    for (std::uint32_t v = 0; v < CLightManager::kViews; ++v) {
        for (std::uint32_t i = 0; i < CLightManager::kFogRecords; ++i) {
            const EngineFogRecord& fog = lights->GetFogRecord(i, v);
            EXPECT_EQ(fog.kind, 4u);
            EXPECT_FLOAT_EQ(fog.start, 0.0f);
            EXPECT_FLOAT_EQ(fog.end, 55408.8984375f);
            EXPECT_FLOAT_EQ(fog.density, 1.0f);
            EXPECT_FLOAT_EQ(fog.firstColour.z, 2.139f);
            EXPECT_FLOAT_EQ(fog.firstColour.w, 0.5f);
            EXPECT_FLOAT_EQ(fog.secondColour.x, 0.259f);
            EXPECT_FLOAT_EQ(fog.secondColour.w, 0.8f);
        }
    }
    // The index comes first: record 2 of view 1 is its own.
    lights->GetFogRecord(2, 1).start = 3000.0f;
    // The first check rules out storage shared between the views, the second a write that spilled
    // into the neighbouring record.
    EXPECT_FLOAT_EQ(lights->GetFogRecord(2, 0).start, 0.0f);
    EXPECT_FLOAT_EQ(lights->GetFogRecord(1, 1).start, 0.0f);
}

TEST_F(LightManagerViews, ADescriptionsLightTakesItsPresetsFloorAndOneShotFlag) {
    fixtures::LightPresets p;
    // Place 6 is preset 5, as the tables start one place early. The 0.25 is the floor and the
    // closing 1 the one-shot flag.
    p.intensities[6] = {10.0f, 10.0f, 0.0f, 0.25f, 0.0f, 1};
    const fixtures::Bytes file = fixtures::WriteLightPresets(p);
    ASSERT_TRUE(lights->LoadPresetsFrom(file.data(), file.size()));
    SPointLightDescription d;
    d.colour = {0.8f, 0.4f, 0.2f, 1.0f};
    const std::uint32_t index = lights->AddPointLightFromDescription(d, 5, 3, 1);
    const SPointLight& light = lights->GetPointLights().GetRecord(index);
    // No update has run, so the light starts at its floor: 0.8 x 0.25 = 0.2. The full 0.8 stays in
    // baseColour, from which later intensities can be taken without the floor building up.
    EXPECT_FLOAT_EQ(light.colour.x, 0.2f);
    EXPECT_FLOAT_EQ(light.baseColour.x, 0.8f);
    EXPECT_TRUE(light.oneShot);
    EXPECT_EQ(light.fadeIn, 0.0f);
    EXPECT_EQ(light.flagByte, 3u);
}

} // namespace
