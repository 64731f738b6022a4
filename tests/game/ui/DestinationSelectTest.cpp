/*
 * Runs CDestinationSelect against a recording world and a flat view, so screen positions can be
 * read straight off world coordinates. The selection shows its stage in battle flags: Begin raises
 * 22 and takes the start position, StartSelecting swaps it for 23, a choice swaps that for 24, and
 * Finish leaves all three clear. View, world and battle environment are reached through global
 * hooks, which the fixture installs before a test and takes down afterwards. The tests feed input
 * through Step, then compare the cursor, the flags and the calls the world recorded.
 */
#include "game/battle/BattleEnv.h"
#include "game/ui/hud/DestinationSelect.h"
#include "game/ui/hud/OperationGuide.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "source/system/FrameStep.h"

#include "tests/game/ui/StageMapStandIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A flat view: world x, z map straight onto screen x, y; depth 0.5.
bool FlatDestinationView(UIViewInfo* out) {
    std::memset(out, 0, sizeof *out);
    out->worldToScreen[0] = 1.0f;
    out->worldToScreen[9] = 1.0f;
    out->worldToScreen[14] = 0.5f;
    // With w fixed at 1, a divide by w leaves x and y as they are.
    out->worldToScreen[15] = 1.0f;
    return true;
}

// Stands in for the stage and records what the selector asks of it. The counters start at zero
// with each fixture, so the expected numbers are totals for one test.
class PointWorld : public IHudDestinationWorld {
public:
    bool GetPlayerPosition(float out[3]) const override {
        // The output is left untouched here, so the origin a test sees without a player is the
        // selector's own default.
        if (!playerPresent) return false;
        out[0] = 500.0f, out[1] = 0.0f, out[2] = 400.0f;
        return true;
    }
    bool GetPoint(std::uint32_t i, SPoint& out) const override {
        if (i >= points.size()) return false;
        out = points[i];
        return true;
    }
    void MarkPointUsed(std::uint32_t i) override { points[i].used = true; }
    void HoldMovingUnits() override { ++holds; }
    // Notes the point's number and the target's x and z; the middle element of movedTo stays 0. A
    // choice without a point arrives as -1.
    void MovePartyToPoint(std::int32_t point, const float position[4]) override {
        moves.push_back(point);
        movedTo[0] = position[0], movedTo[2] = position[2];
    }
    std::uint32_t GetStagePointCount() const override { return stagePoints; }
    float GetGroundHeight(float, float) const override { return 0.0f; }
    // Bits are gathered with OR, so 32 from the start of selecting is still there when Finish adds
    // 64.
    void SetParagraphStateBits(std::uint32_t bits) override { paragraphBits |= bits; }

    std::vector<SPoint> points;
    bool playerPresent = true;
    // The stage's point count is set apart from the points list, so a test can report a stage
    // without points while the list still holds four.
    std::uint32_t holds = 0, stagePoints = 3, paragraphBits = 0;
    std::vector<std::int32_t> moves;
    float movedTo[3] = {};
};

class DestinationSelectTest : public ::testing::Test {
protected:
    // One frame per step keeps the cursor's speed at its plain figures, such as 20 a step on the
    // pad.
    void SetUp() override {
        SetFrameStep(1);
        InstallCombatScene(env);
        SetUIViewQuery(FlatDestinationView);
        SetHudDestinationWorld(&world);
        // Point 0 at (800, 400); 1 off screen; 2 not choosable; 3 at (1200, 700).
        world.points = {Point(0, 2, 800, 400), Point(1, 2, 5000, 400), Point(2, 1, 600, 400), Point(3, 2, 1200, 700)};
    }
    // The hooks point at members of this fixture, which are destroyed after TearDown, so they must
    // be cleared here or the next user would follow dangling pointers.
    void TearDown() override {
        SetHudDestinationWorld(nullptr);
        SetUIViewQuery(nullptr);
        CBattleEnv::SetInstance(nullptr);
    }
    static IHudDestinationWorld::SPoint Point(std::int32_t id, std::int32_t state, float x, float z) {
        IHudDestinationWorld::SPoint p;
        p.id = id, p.state = state, p.position[0] = x, p.position[2] = z;
        return p;
    }
    bool Bit(std::uint32_t bit) const { return env.IsBattleFlagSet(bit); }
    void Start() {
        select.Begin();
        select.StartSelecting(guide);
    }
    // The same input is held for all n steps; left out, it is a default SInput with nothing
    // pressed.
    void Steps(std::uint32_t n, CDestinationSelect::SInput input = {}) {
        for (std::uint32_t i = 0; i < n; ++i) select.Step(input, guide);
    }

    CBattleEnv env;
    PointWorld world;
    COperationGuide guide;
    CDestinationSelect select;
};

TEST_F(DestinationSelectTest, SelectingStartsAtThePlayerAndChoosingMovesTheParty) {
    select.Begin();
    EXPECT_TRUE(Bit(22));
    EXPECT_FLOAT_EQ(select.startPosition[0], 500.0f);
    select.StartSelecting(guide);
    EXPECT_TRUE(Bit(23));
    EXPECT_FALSE(Bit(22));
    EXPECT_EQ(world.holds, 1u);
    EXPECT_EQ(world.paragraphBits, 32u);
    EXPECT_EQ(guide.lineCount, 1u);
    EXPECT_FLOAT_EQ(select.cursor[0], 500.0f) << "the player's projection";
    EXPECT_FLOAT_EQ(select.cursor[1], 400.0f);
    // Right on the pad: 20 a step, then the pull of 6 towards point 0 once within 200.
    CDestinationSelect::SInput right;
    right.held = 1u << 5;
    // Five steps of 20 lead from 500 to 600, exactly 200 from point 0, where the pull has not yet
    // begun.
    Steps(5, right);
    EXPECT_FLOAT_EQ(select.cursor[0], 600.0f);
    Steps(1, right);
    EXPECT_FLOAT_EQ(select.cursor[0], 626.0f) << "20 and the pull of 6";
    EXPECT_EQ(select.nearest, 0);
    EXPECT_EQ(select.selected, -1) << "174 away";
    // At 26 a step the cursor runs 652, 678, 704, 730. It comes within 100 of x 800 at 704, so the
    // fourth step is one to spare.
    Steps(4, right);
    EXPECT_EQ(select.selected, 0) << "within 100";
    CDestinationSelect::SInput decide;
    decide.decide = true;
    Steps(1, decide);
    EXPECT_TRUE(Bit(24));
    EXPECT_FALSE(Bit(23));
    float result[4];
    ASSERT_TRUE(select.GetResult(result));
    EXPECT_FLOAT_EQ(result[0], 800.0f);
    ASSERT_EQ(world.moves.size(), 1u);
    EXPECT_EQ(world.moves[0], 0);
    EXPECT_EQ(guide.lineCount, 0u);
    select.Finish();
    EXPECT_TRUE(world.points[0].used);
    EXPECT_EQ(world.paragraphBits, 32u | 64u);
    EXPECT_FALSE(Bit(22) || Bit(23) || Bit(24));
    EXPECT_EQ(select.active, 0);
    EXPECT_FALSE(select.GetResult(result));
    EXPECT_FLOAT_EQ(result[3], 1.0f);
}

TEST_F(DestinationSelectTest, ADecideFarFromEveryPointOnlySnapsAndCancelKeepsTheStart) {
    Start();
    Steps(1);
    // Point 2 is nearer, 100 away against 300 for point 0, so this fails if the state is not
    // checked before the distance.
    EXPECT_EQ(select.nearest, 0) << "point 2 is not choosable, point 1 off screen";
    EXPECT_EQ(select.selected, -1);
    CDestinationSelect::SInput decide;
    decide.decide = true;
    Steps(1, decide);
    EXPECT_FALSE(Bit(24)) << "only snapped";
    EXPECT_FLOAT_EQ(select.cursor[0], 800.0f);
    EXPECT_EQ(select.selected, 0);
    CDestinationSelect::SInput cancel;
    cancel.cancel = true;
    // The cursor rests on a selected point by now, which shows that a cancel ignores the selection
    // and hands back the start.
    Steps(1, cancel);
    EXPECT_TRUE(Bit(24)) << "a cancel still chooses";
    float result[4];
    ASSERT_TRUE(select.GetResult(result));
    EXPECT_FLOAT_EQ(result[0], 500.0f) << "the start position";
    EXPECT_EQ(world.moves.back(), -1);
}

TEST_F(DestinationSelectTest, TheCursorStaysInsideTheMarginsAndAStageWithoutPointsChoosesAtOnce) {
    Start();
    CDestinationSelect::SInput upLeft;
    upLeft.held = (1u << 4) | (1u << 7) | (1u << 5) | (1u << 6); // left over right, up over down
    // All four directions are held at once. 100 steps of 20 are 2000, more than either axis has,
    // so the cursor must end on the margin.
    Steps(100, upLeft);
    EXPECT_FLOAT_EQ(select.cursor[0], 48.0f);
    EXPECT_FLOAT_EQ(select.cursor[1], 48.0f);
    CDestinationSelect::SInput stick;
    stick.stickX = 254, stick.stickY = 254;
    Steps(200, stick);
    // The margin is 48 on each side: 1920 - 48 = 1872 across and 1080 - 48 = 1032 down.
    EXPECT_FLOAT_EQ(select.cursor[0], 1872.0f);
    EXPECT_FLOAT_EQ(select.cursor[1], 1032.0f);
    // The count is read while selecting, so dropping it to 0 makes the next step choose without
    // any button.
    world.stagePoints = 0;
    Steps(1);
    EXPECT_TRUE(Bit(24));
    // Without a present player the start is the origin.
    select.Finish();
    world.playerPresent = false;
    select.Begin();
    EXPECT_FLOAT_EQ(select.startPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(select.startPosition[3], 1.0f);
}

TEST_F(DestinationSelectTest, OnlyChoosablePointsOnScreenAreDrawnAndTheSelectedLarger) {
    select.Draw();
    EXPECT_EQ(select.shownPoints, 0u) << "nothing before selecting";
    Start();
    CDestinationSelect::SInput right;
    right.held = 1u << 5;
    // The same ten steps as in the first test, ending at 730 with point 0 selected.
    Steps(10, right);
    ASSERT_EQ(select.selected, 0);
    select.Draw();
    ASSERT_EQ(select.shownPoints, 2u) << "point 1 is off screen, point 2 not in state 2";
    EXPECT_FLOAT_EQ(select.icons[0].rect[2] - select.icons[0].rect[0], 56.0f);
    // Shown points are packed, so entry 1 is point 3. The width differs from the selected icon's,
    // but the icon stays centred on its point.
    EXPECT_FLOAT_EQ(select.icons[1].rect[2] - select.icons[1].rect[0], 36.0f);
    EXPECT_FLOAT_EQ((select.icons[1].rect[0] + select.icons[1].rect[2]) / 2.0f, 1200.0f);
    // Each shown point's plate: 420 wide, its left end 210 left of the point, its top 50
    // below it, with the caps of style 62.
    const CPrimStretch3& plate = select.plates[1];
    EXPECT_FALSE(plate.IsHidden());
    // Point 3 is at (1200, 700): 1200 - 210 = 990, 700 + 50 = 750 and 990 + 420 = 1410.
    EXPECT_FLOAT_EQ(plate.rect[0], 990.0f);
    EXPECT_FLOAT_EQ(plate.rect[1], 750.0f);
    EXPECT_FLOAT_EQ(plate.rect[2], 1410.0f);
    EXPECT_FLOAT_EQ(plate.capA, GetThreeSliceStyle(62).capA);
    EXPECT_FLOAT_EQ(plate.capB, GetThreeSliceStyle(62).capB);
}

} // namespace
