// The stage's walls as the actors meet them: a frame's move that ends inside a wall
// slides along the face it came through, and a swept sphere stops at the wall grown by
// its radius.
#include "game/stage/StageManager.h"

#include <gtest/gtest.h>

namespace {

class StageWalls : public ::testing::Test {
protected:
    void SetUp() override {
        m_stage.SetReady(true);
        ASSERT_TRUE(m_stage.AddWall(100.0f, 100.0f, 200.0f, 200.0f));
    }
    CStageManager m_stage;
};

TEST_F(StageWalls, AMoveIntoAWallSlidesAlongTheFaceItCameThrough) {
    const struct {
        Vector4 from, move, resolved;
    } kCases[] = {
        {{90.0f, 0.0f, 150.0f, 1.0f}, {20.0f, 3.0f, 5.0f, 0.0f}, {10.0f, 3.0f, 5.0f, 0.0f}},  // through x = 100
        {{150.0f, 0.0f, 210.0f, 1.0f}, {4.0f, 0.0f, -30.0f, 0.0f}, {4.0f, 0.0f, -10.0f, 0.0f}}, // through z = 200
        {{50.0f, 0.0f, 50.0f, 1.0f}, {20.0f, 0.0f, 20.0f, 0.0f}, {20.0f, 0.0f, 20.0f, 0.0f}},  // clear of it
        {{150.0f, 0.0f, 150.0f, 1.0f}, {5.0f, 0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f, 0.0f}},    // starts inside
    };
    for (const auto& c : kCases) {
        const Vector4 end{c.from.x + c.move.x, c.from.y + c.move.y, c.from.z + c.move.z, 1.0f};
        Vector4 first{}, second{};
        ASSERT_TRUE(m_stage.ResolveStageObjects(&first, &second, end, c.move, 3));
        EXPECT_FLOAT_EQ(first.x, c.resolved.x);
        EXPECT_FLOAT_EQ(first.y, c.resolved.y);
        EXPECT_FLOAT_EQ(first.z, c.resolved.z);
        EXPECT_FLOAT_EQ(second.x, first.x);
    }
    // Not ready: nothing is resolved and nothing written.
    m_stage.SetReady(false);
    Vector4 first{7.0f, 7.0f, 7.0f, 7.0f}, second{};
    EXPECT_FALSE(m_stage.ResolveStageObjectsAt(&first, &second, {110.0f, 0.0f, 150.0f, 1.0f}, {20.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(first.x, 7.0f);
}

TEST_F(StageWalls, ASweptSphereStopsAtTheWallGrownByItsRadius) {
    Vector4 hit{}, normal{};
    ASSERT_TRUE(m_stage.StageCollisionSweep({0.0f, 5.0f, 150.0f, 1.0f}, {300.0f, 5.0f, 150.0f, 1.0f}, 10.0f, &hit, &normal));
    EXPECT_FLOAT_EQ(hit.x, 90.0f);
    EXPECT_FLOAT_EQ(hit.z, 150.0f);
    EXPECT_EQ(normal.x, -1.0f);
    ASSERT_TRUE(m_stage.StageCollisionSweep({150.0f, 0.0f, 400.0f, 1.0f}, {150.0f, 0.0f, 0.0f, 1.0f}, 0.0f, &hit, &normal));
    EXPECT_FLOAT_EQ(hit.z, 200.0f);
    EXPECT_EQ(normal.z, 1.0f);
    // Passing beside it, stopping short of it, or leaving the field: no contact.
    EXPECT_FALSE(m_stage.StageCollisionSweep({0.0f, 0.0f, 50.0f, 1.0f}, {300.0f, 0.0f, 50.0f, 1.0f}, 10.0f, &hit, &normal));
    EXPECT_FALSE(m_stage.StageCollisionSweep({0.0f, 0.0f, 150.0f, 1.0f}, {80.0f, 0.0f, 150.0f, 1.0f}, 10.0f, &hit, &normal));
    EXPECT_FALSE(m_stage.StageCollisionSweep({-10.0f, 0.0f, 150.0f, 1.0f}, {300.0f, 0.0f, 150.0f, 1.0f}, 0.0f, &hit, &normal));
    EXPECT_FALSE(m_stage.AddWall(5.0f, 5.0f, 5.0f, 9.0f));
}

} // namespace
