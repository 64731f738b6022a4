/*
 * Steps the per-frame movement and countdown helpers by hand with chosen frame counts and checks
 * what each call yields. The move, velocity and turn helpers hand back an amount to add and do not
 * apply it, so the caller adds it to its own position or angle before the next call. In these
 * three a remaining time of -1 means idle, and a further call then yields zero. No actors or
 * engine system are needed.
 */
#include <gtest/gtest.h>

#include "engine/math/Math.h"
#include "game/action/ActorInterpolators.h"

namespace {

TEST(ActorInterpolatorsTest, MoveArrivesExactlyWhenTheTimeRunsOut) {
    MoveInterpolator move;
    move.Reset();
    const Vector4 target{10, 20, -30, 1};
    move.Start(10.0f, &target);
    Vector4 position{0, 0, 0, 1}, delta{};
    // 10 frames by steps of 3: 3, 3, 3, then the last 1.
    const Vector4 want[] = {{3, 6, -9, 0}, {3, 6, -9, 0}, {3, 6, -9, 0}, {1, 2, -3, 0}};
    // The third call leaves 1 frame, so the fourth, though asked for 3, covers just the last
    // tenth: 1, 2, -3. The position must be carried forward, since Advance is given the current
    // one each time.
    for (const Vector4& w : want) {
        move.Advance(&delta, &position, 3.0f);
        EXPECT_NEAR(delta.x, w.x, 1e-4f);
        EXPECT_NEAR(delta.y, w.y, 1e-4f);
        EXPECT_NEAR(delta.z, w.z, 1e-4f);
        EXPECT_EQ(delta.w, 0.0f);
        position = Vector4{position.x + delta.x, position.y + delta.y, position.z + delta.z, 1};
    }
    EXPECT_NEAR(position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(position.z, -30.0f, 1e-4f);
    EXPECT_EQ(move.remaining, -1.0f);
    move.Advance(&delta, &position, 3.0f);
    EXPECT_EQ(delta.x, 0.0f);

    // Pushed aside half-way, it still ends on the target.
    move.Start(4.0f, &target);
    position = Vector4{0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        move.Advance(&delta, &position, 1.0f);
        // After the second step x stands at 12 instead of 5, so the two steps left must bring it
        // back by 2.
        position = Vector4{position.x + delta.x + (i == 1 ? 7.0f : 0.0f), position.y + delta.y, position.z + delta.z, 1};
    }
    EXPECT_NEAR(position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(position.y, 20.0f, 1e-4f);
}

TEST(ActorInterpolatorsTest, VelocityBrakesOncePerCallAndNeverReverses) {
    VelocityMover mover;
    mover.Reset();
    const Vector4 velocity{2, -1, 0.5f, 0}, braking{0.5f, 3, 0, 0};
    mover.Start(3.0f, &velocity, &braking);
    Vector4 delta{};
    mover.Advance(&delta, 2.0f);
    EXPECT_EQ(delta.x, 4.0f);
    EXPECT_EQ(delta.y, -2.0f);
    EXPECT_EQ(delta.z, 1.0f);
    EXPECT_EQ(delta.w, 2.0f);
    // A step of 2 still brakes by one amount; y stops at 0 instead of turning round.
    EXPECT_EQ(mover.velocity[0], 1.5f);
    EXPECT_EQ(mover.velocity[1], 0.0f);
    // Only 1 frame is left, yet the step is not cut to it: 1.5 * 2 = 3, and the remaining time
    // stops at 0.
    mover.Advance(&delta, 2.0f);
    EXPECT_EQ(delta.x, 3.0f);
    EXPECT_EQ(delta.y, 0.0f);
    EXPECT_EQ(mover.remaining, 0.0f);
    // The time ran out on the last call; this one resets.
    mover.Advance(&delta, 2.0f);
    EXPECT_EQ(delta.x, 0.0f);
    EXPECT_EQ(delta.w, 0.0f);
    EXPECT_EQ(mover.remaining, -1.0f);
    EXPECT_EQ(mover.braking[3], 1.0f);

    const Vector4 still{0, 0, 0, 0};
    // Null braking is accepted, and a zero velocity goes idle on the first call despite the 5
    // frames asked for.
    mover.Start(5.0f, &still, nullptr);
    mover.Advance(&delta, 1.0f);
    EXPECT_EQ(delta.w, 0.0f);
    EXPECT_EQ(mover.remaining, -1.0f);
}

TEST(ActorInterpolatorsTest, TurnGoesTheShortWayThroughPi) {
    TurnInterpolator turn;
    turn.Reset();
    // From 3.0 to -3.0 is -6 directly but 6.2831855 - 6 = 0.2831853 across pi, about 0.0708 a
    // frame.
    turn.Start(4.0f, -3.0f);
    float angle = 3.0f, total = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float add = turn.Advance(angle, 1.0f);
        total += add;
        angle += add;
        if (angle > 3.1415927f) angle -= 6.2831855f;
    }
    EXPECT_NEAR(total, 0.2831853f, 1e-5f);
    EXPECT_NEAR(angle, -3.0f, 1e-5f);
    EXPECT_EQ(turn.remaining, -1.0f);
    EXPECT_EQ(turn.target, 6.2831855f);
    EXPECT_EQ(turn.Advance(angle, 1.0f), 0.0f);

    turn.Start(1.0f, 4.0f);
    EXPECT_FLOAT_EQ(turn.target, 4.0f - 6.2831855f);
}

TEST(ActorInterpolatorsTest, CountdownExpiresAtZero) {
    CountdownTimer timer;
    timer.Reset();
    EXPECT_TRUE(timer.Advance(1.0f));
    timer.frames = 3.0f;
    EXPECT_FALSE(timer.Advance(1.0f));
    EXPECT_FALSE(timer.Advance(1.0f));
    EXPECT_TRUE(timer.Advance(1.0f));
    EXPECT_EQ(timer.frames, 0.0f);
    timer.frames = 2.0f;
    EXPECT_TRUE(timer.Advance(3.0f));
    EXPECT_EQ(timer.frames, 0.0f);
}

TEST(ActorInterpolatorsTest, UnitCountdownCountsRoundedFrames) {
    UnitCountdownSet set;
    set.Clear();
    set.Set(0, 3);
    set.Set(40, 2);
    set.Set(315, UnitCountdownSet::kForever);
    set.Set(316, 9); // no counter for it: ignored
    set.Set(-1, 9);
    EXPECT_FALSE(set.Has(316));
    // 315 = 9 * 32 + 27, so its bit is 27 of word 9; equality also shows that 316 left no bit 28.
    EXPECT_EQ(set.mask[9], 1u << 27);

    set.Advance(1.4f, false); // counts 1
    EXPECT_EQ(set.frames[0], 2);
    EXPECT_EQ(set.frames[40], 1);
    set.Advance(1.5f, false); // counts 2: 40 is below it, 0 reaches 0 but stays
    EXPECT_FALSE(set.Has(40));
    EXPECT_EQ(set.frames[40], 0);
    EXPECT_TRUE(set.Has(0));
    EXPECT_EQ(set.frames[0], 0);
    // A count of 0 is below the step of 1, so the entry goes now.
    set.Advance(1.0f, false);
    EXPECT_FALSE(set.Has(0));
    for (int i = 0; i < 300; ++i) set.Advance(3.0f, false);
    EXPECT_TRUE(set.Has(315));

    // The flag ends even an entry that 900 frames could not run down.
    set.Advance(1.0f, true);
    EXPECT_FALSE(set.Has(315));
    EXPECT_EQ(set.frames[315], 0);
}

}  // namespace
