// A gimmick weighing one hit: the hit condition's attribute bit, the two-state walls'
// flag bit, whole damage, the push vector in the parameter table's range, the durability.
#include "game/battle/Battle.h"
#include "game/data/GameParameterBlocks.h"
#include "game/stage/GimmickClassTree.h"
#include "game/stage/StageObjectManager.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Exercises how a gimmick takes a hit: whether the attack is accepted, how its power and direction
// become a push vector, and what it costs in durability. The fixture fills parameter block 63 and
// a raw 64-byte definition, then initialises a wall from them. The tests steer the rules through
// definition bytes: 59 is read when InitFromData runs, while 61 is read at the hit itself and can
// change between hits. The wall keeps its damage within a test, so cases that compare durability
// refill it first. The side rule at the end uses byte 60 and its own battle instead of this
// fixture.
class GimmickHit : public SystemHeapTest {
protected:
    std::uint8_t definition[64] = {};
    SStageObjectGroup group{};
    CGimmickBreak wall;

    void SetUp() override {
        SystemHeapTest::SetUp();
        GameParameterBlocks::Create();
        // The block is handed out as const, so the cast lets the test write its own limits in
        // place. It works only after Create, and SetUp writes the values again for each test.
        auto* push = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(63));
        ASSERT_NE(push, nullptr);
        push[1] = 5;   // least push
        push[2] = 100; // most push
        push[3] = 2;   // push a point of damage
        group.Clear();
        group.definition = definition;
        group.centre = Vector4{10.0f, 0.0f, 10.0f, 1.0f};
        // Set before InitFromData, which turns this class byte into the starting durability.
        definition[59] = 2; // 50 points
        wall.InitFromData(&group);
        wall.type = 18;
    }
    void TearDown() override {
        GameParameterBlocks::Destroy();
        SystemHeapTest::TearDown();
    }
    // By default the attack has the six low attribute bits and flag bit 0, so a test lowers just
    // the one it is about.
    static SGimmickAttack Attack(float power, Vector4 direction, std::uint8_t attributes = 0x3F, std::uint8_t flags = 1) {
        return SGimmickAttack{Vector4{0.0f, 0.0f, 0.0f, 1.0f}, direction, 536, -1, power, attributes, flags};
    }
};

TEST_F(GimmickHit, TheHitConditionAsksForOneAttributeBitOrRefusesAll) {
    const struct {
        std::uint8_t condition;
        std::uint8_t bit; // the attribute that satisfies it; 0 none needed, 0xFF never
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0xFF}, {4, 4}, {5, 16}, {6, 32}, {7, 0xFF}, {200, 0xFF}};
    // Six accepted hits of 3 take the wall from 50 to 32, so durability stays far from 0 while the
    // condition byte is tested.
    for (const auto& c : cases) {
        definition[61] = c.condition;
        const bool never = c.bit == 0xFF;
        // Where no bit can satisfy the condition, the attack carries all eight, so the refusal
        // cannot come from an absent bit.
        const SGimmickAttack with = Attack(3.0f, {1, 0, 0, 0}, never ? 0xFF : c.bit);
        EXPECT_EQ(wall.TryHit(nullptr, 0, &with, nullptr), !never) << int{c.condition};
        if (c.bit != 0 && !never) {
            // The opposite attack has every bit but the wanted one: condition 5 wants 16 and gets
            // 0xEF. Other bits do not stand in for it.
            const SGimmickAttack without = Attack(3.0f, {1, 0, 0, 0}, static_cast<std::uint8_t>(0xFF & ~c.bit));
            EXPECT_FALSE(wall.TryHit(nullptr, 0, &without, nullptr)) << int{c.condition};
        }
    }
    definition[61] = 0;
    const SGimmickAttack none = Attack(3.0f, {1, 0, 0, 0}, 0);
    EXPECT_TRUE(wall.TryHit(nullptr, 0, &none, nullptr));
    EXPECT_FALSE(wall.TryHit(nullptr, 0, nullptr, nullptr)) << "an actor without an attack";
    // The same attack was accepted a few steps earlier; without a definition there is no condition
    // to read and the hit is refused.
    group.definition = nullptr;
    EXPECT_FALSE(wall.TryHit(nullptr, 0, &none, nullptr)) << "no definition";
}

TEST_F(GimmickHit, TwoStateWallsAskForFlagBit0) {
    for (const std::int32_t type : {10, 40, 45}) {
        wall.type = type;
        const SGimmickAttack plain = Attack(3.0f, {1, 0, 0, 0}, 0x3F, 0), flagged = Attack(3.0f, {1, 0, 0, 0}, 0x3F, 1);
        EXPECT_EQ(wall.TryHit(nullptr, 0, &plain, nullptr), type == 45) << type;
        EXPECT_TRUE(wall.TryHit(nullptr, 0, &flagged, nullptr)) << type;
    }
}

TEST_F(GimmickHit, ThePushIsTheDirectionTimesTheClampedDamageAndTheDurabilityFalls) {
    // Power is cut to whole damage, doubled, held within 5 to 100 and laid along the unit
    // direction. Power 10.9 gives 10 damage and a push of 20; (3, 0, 4) has length 5, so the
    // result is (12, 0, 16), with w passed through. Durability falls by the damage, not by the
    // push.
    const struct {
        const char* name;
        float power;
        Vector4 direction;
        Vector4 push;
        float hp;
    } cases[] = {
        {"ten along (3, 0, 4)", 10.9f, {3, 0, 4, 0.5f}, {12, 0, 16, 0.5f}, 40.0f},
        {"power 0.9 deals nothing but pushes the least", 0.9f, {0, 0, 2, 0}, {0, 0, 5, 0}, 50.0f},
        {"no direction pushes up", 10.0f, {0, 0, 0, 0}, {0, 20, 0, 0}, 40.0f},
        {"a huge power pushes the most and leaves 0", 1e30f, {1, 0, 0, 0}, {100, 0, 0, 0}, 0.0f},
        {"NaN deals nothing", std::numeric_limits<float>::quiet_NaN(), {1, 0, 0, 0}, {5, 0, 0, 0}, 50.0f},
        {"a direction not finite pushes up", 10.0f, {std::numeric_limits<float>::infinity(), 0, 0, 0}, {0, 20, 0, 0}, 40.0f},
    };
    for (const auto& c : cases) {
        wall.hp = wall.previousHp = 50.0f;
        Vector4 out{};
        const SGimmickAttack attack = Attack(c.power, c.direction);
        ASSERT_TRUE(wall.TryHit(&out, 0, &attack, nullptr)) << c.name;
        EXPECT_NEAR(out.x, c.push.x, 1e-4f) << c.name;
        EXPECT_NEAR(out.y, c.push.y, 1e-4f) << c.name;
        EXPECT_NEAR(out.z, c.push.z, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(out.w, c.push.w) << c.name;
        EXPECT_FLOAT_EQ(wall.hitVector.z, out.z) << c.name;
        EXPECT_FLOAT_EQ(wall.hp, c.hp) << c.name;
        // The hit lowers hp alone; previousHp still tells what it was before.
        EXPECT_FLOAT_EQ(wall.previousHp, 50.0f) << c.name;
    }
    EXPECT_FALSE(DamageGroupArmies(wall.id, 0, 5)) << "no units linked outside a battle";
}

TEST_F(GimmickHit, DurabilityFollowsTheClassByte) {
    // The cast turns -1 into 255, so 7 and 255 both stand for classes outside 0 to 3 and get 1
    // point.
    for (const auto& [cls, hp] : {std::pair{0, 1.0f}, {1, 20.0f}, {2, 50.0f}, {3, 200.0f}, {7, 1.0f}, {-1, 1.0f}}) {
        definition[59] = static_cast<std::uint8_t>(cls);
        wall.InitFromData(&group);
        EXPECT_FLOAT_EQ(wall.maxHp, hp) << cls;
        EXPECT_FLOAT_EQ(wall.hp, hp) << cls;
    }
    wall.InitFromData(nullptr);
    EXPECT_FLOAT_EQ(wall.maxHp, 1.0f);
}

TEST_F(GimmickHit, TheYawIsTheForwardAxisHeadingAndNoViewSeesWithoutViews) {
    group.world.m[2][0] = group.world.m[2][2] = 0.0f;
    EXPECT_FLOAT_EQ(wall.GetYaw(), 0.0f) << "no level forward axis";
    group.world.m[2][0] = 1.0f; // forward along +x: a quarter turn
    EXPECT_NEAR(wall.GetYaw(), 1.5707964f, 1e-6f);
    group.world.m[2][0] = 0.0f;
    group.world.m[2][2] = -1.0f;
    // Half a turn may come out as plus or minus pi, so only its size is compared.
    EXPECT_NEAR(std::fabs(wall.GetYaw()), 3.1415927f, 1e-6f);
    EXPECT_FALSE(wall.IsViewerWithin(1e9f, -1)) << "no view manager, no objects";
}

// The hurting kinds' touch admits actors by the definition's affected-side byte and the
// side of the actor's army.
TEST(GimmickSide, TheAffectedSideByteAdmitsActorsByTheirArmysSide) {
    std::uint8_t definition[64] = {};
    SStageObjectGroup group{};
    group.Clear();
    CGimmickBasic gimmick;
    gimmick.group = &group;
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    // Actor 5 is army 7 of side 0, actor 6 army 8 of side 1, actor 9 army 10 not active.
    for (const auto& [actor, slot, side, active] : {std::tuple{5u, 7u, 0, true}, {6u, 8u, 1, true}, {9u, 10u, 0, false}}) {
        // Actor and army numbers differ, so looking up the side by actor number would fail these
        // cases.
        battle->SetActorArmySlot(actor, slot);
        battle->GetArmy(slot).SetSide(side);
        if (active) battle->GetArmy(slot).SetFlags(1);
    }
    EXPECT_FALSE(MatchesGimmickSide(5, gimmick)) << "no definition";
    group.definition = definition;
    struct SCase {
        std::uint8_t admits;
        std::int32_t actor;
        bool matches;
    };
    // Byte 1 ignores the army, so even actor 9 passes, but actor numbers 316 and -1 are still
    // refused. Bytes 2 and 3 ask for side 0 and side 1; 0 and 4 admit none of the actors tried.
    const SCase cases[] = {
        {1, 5, true},  {1, 9, true},   {1, 316, false}, {1, -1, false},
        {2, 5, true},  {2, 6, false},  {2, 9, false},   // an inactive army is on neither side
        {3, 6, true},  {3, 5, false},  {0, 5, false},   {4, 6, false},
    };
    for (const SCase& c : cases) {
        definition[60] = c.admits;
        EXPECT_EQ(MatchesGimmickSide(c.actor, gimmick), c.matches) << int{c.admits} << " actor " << c.actor;
    }
    // Cleared before the unique_ptr deletes the battle, so the instance pointer does not outlive
    // it.
    CBattle::SetInstance(nullptr);
}

} // namespace
