// The lock-on volley: targets gathered in front of the owner sorted by their nearness
// to the facing, pruned, filled up at the release, and fired one shot at a time over
// the firing time along an alternating fan.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/LockOnAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "source/system/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kLockDegree = 0.017453292f;

// The owner (unit 5) on side 0, every other unit on side 1; unit 12 immune.
class LockOnWorld : public IActionWorld {
public:
    std::int32_t GetSideOfUnit(std::uint32_t index) const override { return index == 5 ? 0 : 1; }
    bool GetSideRecord(std::uint32_t side, std::uint32_t* id, std::uint32_t* hostileMask) const override {
        *id = side;
        *hostileMask = side == 0 ? 2u : 1u;
        return true;
    }
    std::uint32_t GetArmySlotOfUnit(std::uint32_t index) const override { return index; }
    bool GetArmyFlags(std::uint32_t slot, std::uint64_t* flags) const override {
        *flags = slot == immune ? 0x9u : 0x1u; // army attribute bit 3
        return true;
    }
    std::uint32_t immune = 999;
};

class LockOnActionTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        SetActionWorld(&m_world);
        m_records[0].objectKind = 40;
        m_records[0].flagsB = (1u << 20) | (1u << 8);
        m_records[0].searchMaxDistance = 20; // 1000
        m_records[0].searchHalfAngle = 12;   // all round
        m_records[0].searchCount = 5;
        m_records[0].shotPitch = 10;
        m_records[0].lifeSuccessor = 1;
        m_block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(44));
        m_block[0] = 30;   // the fan
        m_block[1] = 1000; // charge marks beyond the test
        m_block[2] = 1000;
        m_block[5] = 50; // the firing time
        SetRandomState(3);
    }
    void TearDown() override {
        SetActionWorld(nullptr);
        AttackObjectTest::TearDown();
    }
    // Units 10.. at the headings (degrees), 300 from the owner.
    void PlaceTargets(std::initializer_list<float> headings) {
        std::int32_t id = 10;
        for (const float h : headings) {
            CVeskDataBase* unit = MakeUnit(0, id++);
            unit->GetPositionModule()->Warp({1000.0f + 300.0f * std::sin(h * kLockDegree), 0.0f,
                                             1000.0f + 300.0f * std::cos(h * kLockDegree), 1.0f});
        }
        RunAllActionPhases(); // the units join their update group, where searches look
    }
    CVeskModuleActionLockOn& LockOn(float yawDegrees = 0.0f) {
        CVeskDataBase* object = Shot(0, {1000.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, yawDegrees * kLockDegree, 0.0f, 0.0f});
        EXPECT_NE(object, nullptr);
        EXPECT_EQ(object->GetStatusModule()->GetKind(), 71);
        return static_cast<CVeskModuleActionLockOn&>(*object->GetActionModule());
    }
    LockOnWorld m_world;
    std::int32_t* m_block = nullptr;
};

TEST_F(LockOnActionTest, TargetsAreSortedByTheirWrappedDifferenceFromTheFacingOnceEach) {
    // Facing 172 degrees: 170 lies 2 off, -175 lies 13 off across the seam (347
    // unwrapped), 40 lies 132 off, -10 178 off.
    PlaceTargets({40.0f, -10.0f, 170.0f, -175.0f});
    CVeskModuleActionLockOn& lock = LockOn(172.0f);
    ASSERT_EQ(lock.GetCount(), 4);
    const std::int32_t order[4] = {12, 13, 10, 11};
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(lock.GetEntry(i).actor->GetStatusModule()->GetId(), order[i]) << i;
    EXPECT_EQ(lock.GetEntry(1).key, 22); // trunc(13 degrees x 100 in radians)
    lock.GatherTargets(); // no one twice
    EXPECT_EQ(lock.GetCount(), 4);
    m_world.immune = 12; // an immune unit drops out
    lock.PruneTargets();
    ASSERT_EQ(lock.GetCount(), 3);
    EXPECT_EQ(lock.GetEntry(0).actor->GetStatusModule()->GetId(), 13);
    EXPECT_EQ(lock.GetEntry(5).actor, nullptr); // past the count: the spare entry
}

TEST_F(LockOnActionTest, ThreeLockedOfFiveFireFiveShotsTheExtraAtTargetsOfTheThree) {
    PlaceTargets({0.0f, 20.0f, -20.0f});
    CVeskModuleActionLockOn& lock = LockOn();
    ASSERT_EQ(lock.GetCount(), 3);
    EXPECT_EQ(lock.MaxTargets(), 5);
    lock.BeginFiring();
    ASSERT_EQ(lock.GetCount(), 5);
    for (std::int32_t i = 3; i < 5; ++i) {
        const CVeskDataBase* copy = lock.GetEntry(i).actor;
        EXPECT_TRUE(copy == lock.GetEntry(0).actor || copy == lock.GetEntry(1).actor || copy == lock.GetEntry(2).actor);
    }
    // 50 frames for five shots: one each 10 frames.
    std::int32_t frames = 0;
    std::int32_t firstShot = -1;
    for (; frames < 100 && lock.GetVolleyState() != CVeskModuleActionLockOn::kDone; ++frames) {
        lock.UpdateFromMotion(nullptr);
        if (firstShot < 0 && lock.GetShotsFired() == 1) firstShot = frames + 1;
    }
    EXPECT_EQ(lock.GetShotsFired(), 5);
    EXPECT_EQ(firstShot, 10);
    EXPECT_EQ(frames, 50);
}

TEST_F(LockOnActionTest, WithNothingLockedAndNoSearchCountTheVolleyEndsWithoutAShot) {
    m_records[0].searchCount = 0;
    CVeskModuleActionLockOn& lock = LockOn();
    lock.BeginFiring();
    lock.UpdateFromMotion(nullptr);
    EXPECT_EQ(lock.GetVolleyState(), CVeskModuleActionLockOn::kDone);
    EXPECT_EQ(lock.GetShotsFired(), 0);
}

TEST_F(LockOnActionTest, ShotsFanOutToAlternatingSidesAndUnaimedShotsTakeHalfTheAngles) {
    struct Case {
        bool locked;
        std::int32_t shot;
        float g; // degrees
    };
    const float p = 10.0f * kLockDegree;
    const Case cases[] = {
        {true, 0, 0.0f},  {true, 1, -7.5f}, {true, 2, 15.0f}, {true, 3, -22.5f}, // N = 5
        {false, 0, 0.0f}, {false, 1, -10.0f / 3.0f},                             // N = 10, halved
    };
    for (const Case& c : cases) {
        if (c.locked) PlaceTargets({0.0f, 20.0f, -20.0f, 40.0f, -40.0f});
        CVeskModuleActionLockOn& lock = LockOn();
        ASSERT_EQ(lock.GetCount(), c.locked ? 5 : 0);
        Vector4 angles;
        lock.GetShotAngles(&angles, c.shot);
        const float g = c.g * kLockDegree;
        const float half = c.locked ? 1.0f : 0.5f;
        EXPECT_NEAR(angles.x, -(std::cos(std::fabs(g)) * p) * half, 1e-5f) << c.locked << c.shot;
        EXPECT_NEAR(angles.y, std::sin(g) * 3.14159265f * 0.5f * half, 1e-5f) << c.locked << c.shot;
        for (std::int32_t id = 10; id < 15; ++id)
            if (CVeskDataBase* unit = GetActorById(id)) Actors().MarkActorForRemoval(unit);
        RunAllActionPhases();
    }
}

TEST_F(LockOnActionTest, TheGatherRunsOnceEvery60FramesAndTheObjectEndsOutsideItsOwnersCharge) {
    PlaceTargets({0.0f, 20.0f, -20.0f});
    // Out of reach when the volley starts; they come in after its first gather.
    for (std::int32_t id = 10; id < 13; ++id) {
        CVeskModulePositionBase* place = GetActorById(id)->GetPositionModule();
        const Vector4 at = place->GetPosition();
        place->Warp({at.x, at.y, at.z + 5000.0f, 1.0f});
    }
    CVeskModuleActionLockOn& lock = LockOn();
    ASSERT_EQ(lock.GetCount(), 0);
    for (std::int32_t id = 10; id < 13; ++id) {
        CVeskModulePositionBase* place = GetActorById(id)->GetPositionModule();
        const Vector4 at = place->GetPosition();
        place->Warp({at.x, at.y, at.z - 5000.0f, 1.0f});
    }
    for (std::int32_t frame = 1; frame < 60; ++frame) lock.UpdateFromMotion(nullptr);
    EXPECT_EQ(lock.GetCount(), 0); // frames 1..59 gather nothing
    lock.UpdateFromMotion(nullptr);
    EXPECT_EQ(lock.GetCount(), 3); // frame 60
    // The owner runs no charging node (category 39 or 48) nor its release: the object goes.
    const std::int32_t id = lock.m_status->GetId();
    RunAllActionPhases();
    RunAllActionPhases();
    EXPECT_EQ(GetActorById(id), nullptr);
}

} // namespace
