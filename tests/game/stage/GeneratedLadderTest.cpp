// Stage 0's generated ladders as a climber finds them: the foot and top of the lower
// section's climb run in front of the rungs, the climber facing the rungs, and nothing
// found beyond the reach.
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/GimmickKinds.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GeneratedStageObjects.h"

#include <gtest/gtest.h>

namespace {

class GeneratedLadder : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        RegisterStageGimmickKinds();
        ASSERT_TRUE(LoadGeneratedStage0Objects());
    }
    void TearDown() override {
        CStageObjectManager::Get()->Unload();
        CGimmickManager::Destroy();
        CStageObjectManager::Destroy();
        ClearGimmickCreators();
        SystemHeapTest::TearDown();
    }
};

TEST_F(GeneratedLadder, AClimberInFrontOfTheRungsFindsTheirFootAndTopAndFacesThem) {
    ASSERT_EQ(GetLadderCount(), 2u) << "a plain ladder and a breakable one";
    CGimmickManager::Instance()->StartAll();
    for (std::uint32_t i = 0; i < 2; ++i) {
        const CGimmickBasic* ladder = CGimmickManager::Instance()->GetLadder(i);
        ASSERT_NE(ladder, nullptr);
        EXPECT_EQ(ladder->type, static_cast<std::int32_t>(11 + i));
        const SStageObject& rungs = ladder->group->firstObject[0];
        EXPECT_TRUE(rungs.HasAttachRecord());
        EXPECT_FALSE(ladder->group->firstObject[1].HasAttachRecord()) << "the upper section has no run of its own";
        // 3 m in front of the rungs: this ladder is nearer than any other.
        const Vector4 at{rungs.centre.x, 0.0f, rungs.centre.z - 300.0f, 1.0f};
        Vector4 lower{}, upper{}, up{};
        std::int32_t out = -1;
        ASSERT_TRUE(FindLadderPoint(&lower, &upper, &up, &out, at, false, false)) << i;
        EXPECT_EQ(out, static_cast<std::int32_t>(i));
        EXPECT_NEAR(lower.x, rungs.centre.x, 1e-2f);
        EXPECT_NEAR(lower.z, rungs.centre.z - 25.0f, 1e-2f);
        EXPECT_NEAR(upper.y - lower.y, 240.0f, 1e-2f);
        EXPECT_NEAR(up.z, 1.0f, 1e-4f) << "facing the rungs along +z";
        // The heading is an arc cosine near 1, where a float's last bits weigh most.
        EXPECT_NEAR(GetLadderHeading(i), 0.0f, 1e-2f);
        const Vector4 far{rungs.centre.x, 0.0f, rungs.centre.z - 600.0f, 1.0f};
        EXPECT_FALSE(FindLadderPoint(&lower, &upper, &up, &out, far, false, false)) << "beyond the 500 reach";
    }
}

} // namespace
