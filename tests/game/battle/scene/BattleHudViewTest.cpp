// The battle HUD sees the field through view 0: the look-at at the screen's centre,
// a point above it higher on the screen, and nothing without a view. The objective
// marker reads the battle's marked points.
#include "game/battle/Battle.h"
#include "game/battle/scene/BattleHudServices.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/BattleSetupWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

TEST(BattleHudView, TheHudProjectsThroughViewZero) {
    UIViewInfo info;
    EXPECT_FALSE(GetBattleHudView(&info)) << "no view manager";

    constexpr std::size_t kHeapSize = 4u << 20;
    void* heap = std::aligned_alloc(64, kHeapSize);
    ASSERT_TRUE(SystemHeap::Instance().Initialize(heap, kHeapSize));
    CViewManager::Create();
    ASSERT_NE(CViewManager::Get(), nullptr);
    CView& view = *CViewManager::Get()->GetView(0);
    view.SetEye(Vector4{31000.0f, 400.0f, 30000.0f, 1.0f});
    view.SetTarget(Vector4{32000.0f, 100.0f, 32000.0f, 1.0f});
    view.ComputeOrbitAngles();
    view.Update(true);

    SetUIViewQuery(GetBattleHudView);
    float matrix[16], bounds[4], screen[4];
    ASSERT_TRUE(GetUIProjection(matrix, bounds));
    const float lookAt[4] = {32000.0f, 100.0f, 32000.0f, 1.0f};
    ASSERT_TRUE(ProjectToScreen(screen, lookAt, matrix, bounds, false, false));
    EXPECT_NEAR(screen[0], 960.0f, 0.5f);
    EXPECT_NEAR(screen[1], 540.0f, 0.5f);
    const float above[4] = {32000.0f, 200.0f, 32000.0f, 1.0f};
    ASSERT_TRUE(ProjectToScreen(screen, above, matrix, bounds, false, false));
    EXPECT_LT(screen[1], 500.0f);
    const float behind[4] = {30000.0f, 400.0f, 28000.0f, 1.0f};
    EXPECT_FALSE(ProjectToScreen(screen, behind, matrix, bounds, false, false)) << "behind the eye";
    float eye[4];
    GetCameraPosition(eye);
    EXPECT_FLOAT_EQ(eye[2], 30000.0f);

    SetUIViewQuery(nullptr);
    CViewManager::Destroy();
    SystemHeap::Reset();
    std::free(heap);
}

// A record is {x, y, z, a word, heading in degrees, kind}; one with x and z both 0 is
// not a point, whatever its height.
TEST(BattleHudView, TheMarkerPointsAreTheBattlesMarkedPointRecords) {
    CBattleHudServices services;
    SHudMarkerPoint p;
    EXPECT_FALSE(services.GetMarkerPoint(0, p)) << "no battle";
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    fixtures::AreaGroupWriter groups;
    groups.StonePoint(4, -1500, 30, 2200, 270, 2).StonePoint(9, 0, 500, 0, 90).StonePoint(31, 0, 0, 10, 0);
    const fixtures::Bytes bytes = groups.Build();
    ASSERT_TRUE(battle->LoadAreaGroupBytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(services.GetMarkerPoint(4, p));
    EXPECT_FLOAT_EQ(p.position[0], -1500.0f);
    EXPECT_FLOAT_EQ(p.position[1], 30.0f);
    EXPECT_FLOAT_EQ(p.position[2], 2200.0f);
    EXPECT_EQ(p.headingDegrees, 270);
    EXPECT_EQ(p.kind, 2);
    EXPECT_FALSE(services.GetMarkerPoint(9, p)) << "height alone";
    EXPECT_TRUE(services.GetMarkerPoint(31, p)) << "z alone";
    EXPECT_FALSE(services.GetMarkerPoint(32, p));
    CBattle::SetInstance(nullptr);
}

} // namespace
