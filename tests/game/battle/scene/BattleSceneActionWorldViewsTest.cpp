// The ruler trip's cameras and the view scene director's pulses and rows as the scene
// answers the actor layer: through the camera manager and the director's tables.
#include "tests/game/battle/scene/SceneCamerasTest.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/FrameStep.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class BattleSceneActionWorldViewsTest : public SceneCamerasTest {
protected:
    void TearDown() override {
        if (CViewSceneDirector* director = CViewSceneDirector::GetInstance()) {
            director->UnloadUnitTables();
            director->Terminate();
        }
        SceneCamerasTest::TearDown();
    }
    static CViewSceneDirector& Director() { return *CViewSceneDirector::GetInstance(); }
    // The item records: eight signed words and a period, all tenths.
    static void LoadItems(const std::vector<std::vector<fixtures::XlCell>>& rows) {
        fixtures::XlTableBuilder table(std::vector<std::uint8_t>(9, fixtures::kXlInt16));
        for (const auto& row : rows) table.AddRow(row);
        const fixtures::Bytes bytes = table.Build();
        ASSERT_TRUE(Director().GetTables().LoadUnitTableFrom(1, bytes.data(), bytes.size()));
    }
};

void ExpectVector(const Vector4& v, float x, float y, float z, float w, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
    EXPECT_NEAR(v.w, w, 1e-4f) << what;
}

// The trip asks for the ruler camera, waits while its transition runs (the module's
// flag), ends it by its return to the field camera, and asks for the miss camera.
TEST_F(BattleSceneActionWorldViewsTest, TheRulerTripsCamerasAreTheCameraManagers) {
    EXPECT_FALSE(m_world.IsRulerView(0));
    m_world.RequestRulerView(0);
    UpdateCameraManager();
    EXPECT_TRUE(m_world.IsRulerView(0));
    EXPECT_TRUE(m_world.IsRulerViewFlagged(0)) << "its transition from the field camera runs";
    for (int i = 0; i < 45 && m_world.IsRulerViewFlagged(0); ++i) UpdateCameraManager();
    EXPECT_FALSE(m_world.IsRulerViewFlagged(0));
    EXPECT_FALSE(m_world.IsRulerMissView(0));
    m_world.EndRulerView(0);
    for (int i = 0; i < 45 && m_world.IsRulerView(0); ++i) UpdateCameraManager();
    EXPECT_EQ(CCameraManager::Get()->GetCurrentType(0), CCameraManager::kNormal) << "returned to the field camera";

    m_world.RequestRulerMissView(0);
    UpdateCameraManager();
    EXPECT_TRUE(m_world.IsRulerMissView(0));
    EXPECT_FALSE(m_world.IsRulerView(0));
    EXPECT_FALSE(m_world.IsRulerMissView(1)) << "the other view is left alone";

    CCameraManager::Get()->End();
    CCameraManager::Destroy();
    EXPECT_FALSE(m_world.IsRulerMissView(0)) << "no camera manager";
    m_world.RequestRulerView(0);
    m_world.EndRulerView(0);
}

// Without a stage world the stage's own defaults: height 1000, stone (0, 1000, 0, 1).
TEST_F(BattleSceneActionWorldViewsTest, TheRulerDataIsTheStagesDefaultWithoutAStage) {
    float height = 0.0f;
    Vector4 stone{};
    ASSERT_TRUE(m_world.GetStageRulerData(&height, &stone));
    EXPECT_FLOAT_EQ(height, 1000.0f);
    ExpectVector(stone, 0.0f, 1000.0f, 0.0f, 1.0f, "stone");
    m_world.SetStageRulerDisplay(true);  // no stage world: nothing to switch
}

// Worked by hand from the records: s = sin(phase / n x 2 pi - pi / 2) / 2 + 1 / 2.
TEST_F(BattleSceneActionWorldViewsTest, TheDirectorsItemsPulseOverTheirPeriod) {
    Vector4 v{};
    float a = 7.0f, b = 8.0f;
    float period = -1.0f;
    EXPECT_FALSE(m_world.GetDirectorCyclePulse(0, 0.0f, &v, &a, &b)) << "not initialised";
    Director().Initialize();
    EXPECT_FALSE(m_world.GetDirectorItem7Period(&period)) << "no item table";
    LoadItems({
        {10, 20, 30, 50, 10, 30, 0, 100, 40},  // item 0: period 4
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {10, 0, 0, 50, 0, 0, 0, 0, 5},         // item 5: period 0.5
        {10, 20, 30, 0, 0, 0, 5, 0, 0},        // item 6: the clone's fade-in
        {0, 0, 0, 0, 0, 0, 0, -20, 123},       // item 7: period 12.3, a negative word
    });
    const struct {
        std::uint32_t item;
        float time;
        float x, y, z, w;
    } cases[] = {
        {0, 0.0f, 1.0f, 2.0f, 3.0f, 0.0f},   // phase 0: s = 0
        {0, 2.7f, 5.0f, 2.0f, 3.0f, 10.0f},  // phase 2: s = 1; y and z never fall below their base
        {0, 5.0f, 3.0f, 2.0f, 3.0f, 5.0f},   // phase 1: s = 1/2
        {5, 3.0f, 1.0f, 0.0f, 0.0f, 0.0f},   // a period under 1 is 1: always phase 0
        {7, 6.0f, 0.0f, 0.0f, 0.0f, -2.0f},  // n = 12, phase 6: s = 1
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(m_world.GetDirectorCyclePulse(c.item, c.time, &v, &a, &b));
        ExpectVector(v, c.x, c.y, c.z, c.w, "pulse");
    }
    EXPECT_FLOAT_EQ(a, 7.0f) << "only item 6 gives the scale and the blend";
    EXPECT_FLOAT_EQ(b, 8.0f);

    ASSERT_TRUE(m_world.GetDirectorCyclePulse(6, 10.0f, &v, &a, &b));
    ExpectVector(v, 0.25f, 0.5f, 0.75f, 0.5f, "half-way in");
    EXPECT_FLOAT_EQ(a, 1.5f);
    EXPECT_FLOAT_EQ(b, 0.25f);
    ASSERT_TRUE(m_world.GetDirectorCyclePulse(6, 90.0f, &v, &a, &b));
    ExpectVector(v, 1.0f, 2.0f, 3.0f, 0.5f, "fully in");
    EXPECT_FLOAT_EQ(a, 2.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);

    ASSERT_TRUE(m_world.GetDirectorItem7Period(&period));
    EXPECT_NEAR(period, 12.3f, 1e-4f);
    EXPECT_FALSE(m_world.GetDirectorCyclePulse(8, 0.0f, &v, &a, &b)) << "past the table";
}

TEST_F(BattleSceneActionWorldViewsTest, TheDirectorsRowsGiveTheirThreeColumns) {
    Director().Initialize();
    EXPECT_EQ(m_world.GetDirectorRowValue(0, 0), -1) << "no row table";
    fixtures::XlTableBuilder table(std::vector<std::uint8_t>(13, fixtures::kXlUInt8));
    table.AddRow({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    table.AddRow({1, 2, 3, 4, 5, 6, 7, 8, 9, 40, 41, 42, 13});
    const fixtures::Bytes bytes = table.Build();
    ASSERT_TRUE(Director().GetTables().LoadUnitTableFrom(3, bytes.data(), bytes.size()));
    EXPECT_EQ(m_world.GetDirectorRowValue(1, 0), 40);
    EXPECT_EQ(m_world.GetDirectorRowValue(1, 2), 42);
    EXPECT_EQ(m_world.GetDirectorRowValue(1, 3), -1) << "only three columns";
    EXPECT_EQ(m_world.GetDirectorRowValue(1, -1), -1);
    EXPECT_EQ(m_world.GetDirectorRowValue(2, 0), -1) << "no such row";
    EXPECT_EQ(m_world.GetDirectorRowValue(-1, 0), -1);
}

} // namespace
