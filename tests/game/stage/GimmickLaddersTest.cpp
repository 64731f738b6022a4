// The ladders as climbers find them: the part nearest in the ground plane within 500
// units that carries a climb segment, the segment taken into the world, the heading of
// its up axis, and the list's state and counter answers.
#include "engine/math/Math.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickDevice.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageActionAdapter.h"
#include "game/stage/StageObjectManager.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GimmickStandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr float kHalfTurn = 1.5707964f;

void PutF32(std::uint8_t* p, float v) { std::memcpy(p, &v, 4); }

class GimmickLadders : public SystemHeapTest {
protected:
    static constexpr std::uint32_t kGroups = 3, kPerGroup = 2;
    SStageObjectGroup groups[kGroups]{};
    SStageObject objects[kGroups][kPerGroup]{};
    // One model record: climb anchors at entries 1 (lower, tilted a quarter turn about
    // x) and 2 (upper, 300 above it).
    std::uint8_t definition[512] = {};
    std::uint8_t climbable[16] = {0, 1, 1, 0, 1, 2};
    std::uint8_t plain[16] = {0, 1, 1, 0, 1, 0};

    void SetUp() override {
        SystemHeapTest::SetUp();
        (void)RegisterGimmickClass<CGimmickLadder>(11);
        (void)RegisterGimmickClass<CGimmickLadder>(12);
        (void)MakeGimmickManager();
        std::uint8_t* lower = definition + 80 + 48;
        PutF32(lower, kHalfTurn);
        PutF32(lower + 16, 10.0f);
        PutF32(lower + 20, 0.0f);
        PutF32(lower + 24, 20.0f);
        PutF32(lower + 48 + 16, 10.0f);
        PutF32(lower + 48 + 20, 300.0f);
        PutF32(lower + 48 + 24, 20.0f);
        for (std::uint32_t g = 0; g < kGroups; ++g) {
            groups[g].Clear();
            groups[g].firstObject = objects[g];
            groups[g].objectCount = kPerGroup;
            for (std::uint32_t k = 0; k < kPerGroup; ++k) {
                SStageObject& o = objects[g][k];
                o.Clear();
                o.group = &groups[g];
                o.index = static_cast<std::int32_t>(10 * g + k);
                o.definition = definition;
                o.partTable = climbable;
                Matrix44Identity(&o.worldMatrix);
            }
        }
    }
    void TearDown() override {
        CGimmickManager::Destroy();
        ClearGimmickCreators();
        SystemHeapTest::TearDown();
    }
    // Object k of group g centred at (x, 0, z), its world a translation there.
    void Place(std::uint32_t g, std::uint32_t k, float x, float z) {
        SStageObject& o = objects[g][k];
        o.centre = Vector4{x, 0.0f, z, 1.0f};
        o.worldMatrix.m[3][0] = x;
        o.worldMatrix.m[3][2] = z;
    }
    CGimmickBasic& AddLadder(std::uint32_t g, std::int32_t type = 11) {
        return *CGimmickManager::Instance()->AddGimmick(type, -1, -1, &groups[g]);
    }
};

TEST_F(GimmickLadders, TheNearestClimbablePartInTheGroundPlaneWinsWithinReach) {
    // Ladder 0: a plain part at 50 (no climb segment) and a climbable one at 300;
    // ladder 1: a hidden part at 200 and one at 450 (beneath: y does not count).
    CGimmickBasic& first = AddLadder(0);
    CGimmickBasic& second = AddLadder(1, 12);
    Place(0, 0, 50.0f, 0.0f);
    objects[0][0].partTable = plain;
    Place(0, 1, 0.0f, 300.0f);
    Place(1, 0, 200.0f, 0.0f);
    objects[1][0].flags |= SStageObject::kHidden;
    Place(1, 1, 0.0f, -450.0f);
    objects[1][1].centre.y = -5000.0f;

    struct SCase {
        Vector4 at;
        bool includeHidden, onlyState1;
        std::int32_t firstState, secondState;
        bool found;
        std::int32_t ladder;
        float lowerX;
    };
    const SCase cases[] = {
        {{0, 0, 0, 1}, false, false, 0, 0, true, 0, 10.0f},
        {{0, 0, 0, 1}, true, false, 0, 0, true, 1, 210.0f},
        {{0, 0, 0, 1}, false, true, 0, 1, true, 1, 10.0f},
        {{0, 0, 0, 1}, false, true, 0, 0, false, -1, 0.0f},
        {{0, 0, 900, 1}, true, false, 0, 0, false, -1, 0.0f},
    };
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        const SCase& c = cases[i];
        first.state = c.firstState;
        second.state = c.secondState;
        Vector4 lower{}, upper{}, up{};
        std::int32_t out = 7;
        EXPECT_EQ(FindLadderPoint(&lower, &upper, &up, &out, c.at, c.includeHidden, c.onlyState1), c.found) << i;
        EXPECT_EQ(out, c.ladder) << i;
        if (c.found) {
            EXPECT_FLOAT_EQ(lower.x, c.lowerX) << i;
        }
    }
    // A tie: ladder 0's part 300 away along z, ladder 1's hidden one 300 along x: the
    // earlier keeps it.
    Place(1, 0, 300.0f, 0.0f);
    std::int32_t out = 7;
    EXPECT_TRUE(FindLadderPoint(nullptr, nullptr, nullptr, &out, Vector4{0, 0, 0, 1}, true, false));
    EXPECT_EQ(out, 0);
}

TEST_F(GimmickLadders, TheSegmentAndItsHeadingFollowThePartsWorld) {
    AddLadder(0);
    // The part turned a quarter turn about y (x goes to -z, z to x), at (1000, 50, 2000).
    Matrix44& w = objects[0][0].worldMatrix;
    std::memset(&w, 0, sizeof w);
    w.m[0][2] = -1.0f;
    w.m[1][1] = 1.0f;
    w.m[2][0] = 1.0f;
    w.m[3][0] = 1000.0f;
    w.m[3][1] = 50.0f;
    w.m[3][2] = 2000.0f;
    w.m[3][3] = 1.0f;
    objects[0][0].centre = Vector4{1000.0f, 50.0f, 2000.0f, 1.0f};
    objects[0][1].partTable = plain;

    Vector4 lower{}, upper{}, up{};
    std::int32_t out = -1;
    ASSERT_TRUE(FindLadderPoint(&lower, &upper, &up, &out, Vector4{1000, 0, 2000, 1}, false, false));
    EXPECT_EQ(out, 0);
    // Local (10, 0, 20) -> (1000 + 20, 50, 2000 - 10); the upper point 300 above it.
    EXPECT_NEAR(lower.x, 1020.0f, 1e-3f);
    EXPECT_NEAR(lower.y, 50.0f, 1e-3f);
    EXPECT_NEAR(lower.z, 1990.0f, 1e-3f);
    EXPECT_NEAR(upper.y, 350.0f, 1e-3f);
    EXPECT_NEAR(upper.x, lower.x, 1e-3f);
    // A quarter turn about x lays the anchor's up axis along local z, which the part's
    // turn takes to world x: the climber faces +x, heading a quarter turn.
    EXPECT_NEAR(up.x, 1.0f, 1e-4f);
    EXPECT_NEAR(up.y, 0.0f, 1e-4f);
    EXPECT_NEAR(up.z, 0.0f, 1e-4f);
    EXPECT_NEAR(GetLadderHeading(0), kHalfTurn, 1e-4f);
    EXPECT_EQ(GetLadderHeading(1), 0.0f) << "no ladder";

    // A run whose first anchor is the model's last entry has no upper point: no segment.
    std::uint8_t last[16] = {0, 0, 0, 0, 7, 1};
    objects[0][0].partTable = last;
    EXPECT_TRUE(objects[0][0].HasAttachRecord());
    EXPECT_FALSE(objects[0][0].GetAttachSegment(&lower, &upper, &up));
    EXPECT_FALSE(FindLadderPoint(&lower, &upper, &up, &out, Vector4{1000, 0, 2000, 1}, false, false));
}

TEST_F(GimmickLadders, TheListAnswersItsStatesAndCounterAndIsEmptyWithoutLadders) {
    EXPECT_FALSE(FindLadderPoint(nullptr, nullptr, nullptr, nullptr, Vector4{0, 0, 0, 1}, true, false));
    EXPECT_TRUE(IsLadderSettled(0)) << "no ladder";
    CGimmickBasic& ladder = AddLadder(0, 12);
    EXPECT_EQ(GetLadderCount(), 1u);
    EXPECT_TRUE(IsLadderType12(0));
    EXPECT_FALSE(IsLadderType12(64));
    for (const auto& [state, settled] : {std::pair{0, false}, {1, false}, {2, true}, {3, true}}) {
        ladder.state = state;
        EXPECT_EQ(IsLadderSettled(0), settled) << state;
    }
    static_cast<CGimmickLadder&>(ladder).counter = 2;
    DecrementLadderCounter(0);
    DecrementLadderCounter(5);
    EXPECT_EQ(GetLadderCounter(0), 1u);
    EXPECT_EQ(GetLadderCounter(5), 0u);

    // The actor layer's climb spots are these ladders: a spot's claims are its counter,
    // a release takes one; a spot that names no ladder has none and keeps none.
    CStageActionAdapter stage;
    EXPECT_EQ(stage.GetClimbSpotClaims(0), 1);
    stage.ReleaseClimbSpotClaim(0);
    EXPECT_EQ(GetLadderCounter(0), 0u);
    EXPECT_EQ(stage.GetClimbSpotClaims(0), 0);
    for (const std::int32_t spot : {-1, 1, 64, 70}) {
        stage.ReleaseClimbSpotClaim(spot);
        EXPECT_EQ(stage.GetClimbSpotClaims(spot), 0) << spot;
    }
}

} // namespace
