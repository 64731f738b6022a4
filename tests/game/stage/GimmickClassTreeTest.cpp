// The gimmick classes as the manager builds them in its zero-filled heap: the slots each
// class answers alike for every instance, the starting members, and a size for every type
// that names a class.
#include "game/stage/GimmickClassTree.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <new>

namespace {

// Built the way the manager builds it: in zero-filled, 16-byte aligned memory.
template <class T>
struct SBuilt {
    // Declared before gimmick because members initialise in declaration order: the bytes are
    // zeroed first, then the object is constructed over them. With the two swapped, the zeroing
    // would wipe what the constructor had written.
    alignas(16) unsigned char memory[sizeof(T)] = {};
    T* gimmick = new (memory) T;
    // Placement new allocated nothing, so the destructor is called by hand and nothing is deleted.
    // The object must stay where it was built, as gimmick points into this struct's own memory.
    ~SBuilt() { gimmick->~T(); }
};

// Each row builds a fresh gimmick and sets only its type and state, with no group and no Start, so
// a differing answer comes from the class or from those two values.
TEST(GimmickClassTree, TheAttackAndDamageSlotsAnswerByClassTypeAndState) {
    struct SCase {
        const char* name;
        std::unique_ptr<CGimmickBasic> (*make)();
        std::int32_t type, state;
        bool attacked, damages;
        bool knowsRequests = false;
    };
    // The class travels as an empty std::type_identity tag, and decltype recovers it inside. The
    // inner lambda captures nothing, so the unary plus can turn it into the plain function pointer
    // that SCase::make holds.
    const auto make = [](auto tag) {
        return +[]() -> std::unique_ptr<CGimmickBasic> { return std::make_unique<typename decltype(tag)::type>(); };
    };
    // Rows of one class show what flips an answer. CGimmickBreak of type 10 can be attacked in
    // state 0 but not in state 4, while types 40 and 45 refuse even in state 0.
    const SCase cases[] = {
        {"base", make(std::type_identity<CGimmickEffect>{}), 8, 0, false, false, true},
        {"break 10", make(std::type_identity<CGimmickBreak>{}), 10, 0, true, false, true},
        {"break 10 disabled", make(std::type_identity<CGimmickBreak>{}), 10, 4, false, false, true},
        {"break 40", make(std::type_identity<CGimmickBreak>{}), 40, 0, false, false, true},
        {"break 45", make(std::type_identity<CGimmickBreak>{}), 45, 0, false, false, true},
        {"break 62", make(std::type_identity<CGimmickBreak>{}), 62, 1, true, false, true},
        {"attack point 16", make(std::type_identity<CGimmickAttackPoint>{}), 16, 0, false, false, true},
        {"attack point 31", make(std::type_identity<CGimmickAttackPoint>{}), 31, 0, true, false, true},
        {"dummy gate", make(std::type_identity<CGimmickShoushaGate>{}), 19, 5, true, false, true},
        {"dummy gate down", make(std::type_identity<CGimmickCatapultGate>{}), 20, 6, false, false, true},
        {"step break", make(std::type_identity<CGimmickStepBreak>{}), 21, 3, true, false, true},
        {"step break off", make(std::type_identity<CGimmickStepBreak>{}), 21, 7, false, false, true},
        {"intercept", make(std::type_identity<CGimmickIntercept>{}), 22, 3, false, false, true},
        {"stone device", make(std::type_identity<CGimmickRollingStoneDevice>{}), 24, 1, true, false, true},
        {"stone device idle", make(std::type_identity<CGimmickRollingStoneDevice>{}), 24, 0, false, false, true},
        {"chain ship", make(std::type_identity<CGimmickChainShip>{}), 25, 0, true, false, true},
        {"move ship moored", make(std::type_identity<CGimmickMoveShip>{}), 26, 0, false, false, true},
        {"wheel", make(std::type_identity<CGimmickManiWheel>{}), 38, 0, true, false, true},
        {"aiming idle", make(std::type_identity<CGimmickAiming>{}), 36, 0, false, false, true},
        {"aiming", make(std::type_identity<CGimmickAiming>{}), 36, 1, false, true, true},
        {"damage", make(std::type_identity<CGimmickDamage>{}), 15, 0, false, true, true},
        {"hammer", make(std::type_identity<CGimmickHammer>{}), 33, 0, false, true, true},
        {"needle", make(std::type_identity<CGimmickNeedle>{}), 30, 0, false, true, true},
        {"gate", make(std::type_identity<CGimmickGate>{}), 0, 0, false, false, true},
    };
    for (const SCase& c : cases) {
        std::unique_ptr<CGimmickBasic> g = c.make();
        g->type = c.type;
        g->state = c.state;
        EXPECT_EQ(g->CanBeAttacked(0, 0, 5), c.attacked) << c.name;
        EXPECT_EQ(g->DealsDamage(0, 0, 0), c.damages) << c.name;
        if (c.knowsRequests) continue;
        EXPECT_FALSE(g->RequestState(0)) << c.name << ": the shared slots know no request";
        EXPECT_FALSE(g->IsInState(0)) << c.name;
    }
    // Type and state stay as constructed here: setting attackable is enough to change the answer,
    // where the moored row above gets false.
    CGimmickMoveShip ship;
    ship.attackable = 1;
    EXPECT_TRUE(ship.CanBeAttacked(0, 0, 5));
    CGimmickDummyShip dummy;
    Vector4 a{}, b{};
    EXPECT_FALSE(dummy.GetStandPoint(&a, &b, Vector4{}, Vector4{}, 0));
}

// The memory starts zeroed, so each nonzero value expected here must have been written by a
// constructor. A zero such as linkIndex could also come from the fill.
TEST(GimmickClassTree, ConstructorsLeaveTheSharedDefaultsAndTheirOwn) {
    SBuilt<CGimmickAttackPoint> point;
    EXPECT_EQ(point.gimmick->type, -1);
    EXPECT_EQ(point.gimmick->slotIndex, -1);
    EXPECT_EQ(point.gimmick->state, -1);
    EXPECT_EQ(point.gimmick->linkGroup, -1);
    EXPECT_EQ(point.gimmick->linkIndex, 0);
    EXPECT_FLOAT_EQ(point.gimmick->hitVector.w, 1.0f);
    // Looking at entry 7 rather than 0 catches a constructor that fills only the start of the
    // array.
    EXPECT_EQ(point.gimmick->occupants[7], 0xFFFFFFFFu);
    SBuilt<CGimmickClosetDoor> closet;
    // The gate tests time the same figures: a closet door is still opening after 2.9 s and open
    // after 3.1 s, while a plain gate takes 1.5 s.
    EXPECT_FLOAT_EQ(closet.gimmick->configuredDuration, 3.0f);
    SBuilt<CGimmickGate> gate;
    EXPECT_FLOAT_EQ(gate.gimmick->configuredDuration, 1.5f);
    SBuilt<CGimmickNeedle> needle;
    EXPECT_FLOAT_EQ(needle.gimmick->frame.m[2][2], 1.0f);
    EXPECT_EQ(needle.gimmick->actor, -1);
    SBuilt<CGimmickHammer> hammer;
    EXPECT_EQ(hammer.gimmick->direction, 1u);
    EXPECT_EQ(hammer.gimmick->effectsStopped, 1u);
    SBuilt<CGimmickRotate> rotate;
    // With w at 1 and the rest zero this is the identity rotation; a quaternion left all zero
    // would be no rotation at all.
    EXPECT_FLOAT_EQ(rotate.gimmick->rotation.w, 1.0f);
    SBuilt<CGimmickBreak> wall;
    EXPECT_EQ(wall.gimmick->effectsSuspended, 1u);
    EXPECT_EQ(wall.gimmick->Clear(), 0);
    EXPECT_EQ(wall.gimmick->group, nullptr);
}

// The block holds a whole stage of 512 gimmicks of any class but the towers, whose
// second interface makes them the largest.
TEST(GimmickClassTree, EveryTypeWithAClassHasASizeAndAFullStageOfTheLargestFits) {
    std::uint32_t largest = 0;
    // The bound is one higher than usual, so the index kGimmickTypes is asked too and both lookups
    // must agree there as well.
    for (std::uint32_t t = 0; t < kGimmickTypes + 1; ++t) {
        const std::uint32_t size = GetGimmickClassSize(t);
        EXPECT_EQ(size != 0, GetGimmickClassName(t) != nullptr) << t;
        // A type excluded here escapes the full-stage check below; 25, 26 and 35 get a bound of
        // their own instead.
        if (t != 58 && t != 59 && !(t >= 25 && t <= 27) && t != 35 && size > largest) largest = size;
    }
    // Ties the fill below to the right class: if another class outgrows the wheel this fails, and
    // the type registered and added below has to change with it.
    EXPECT_EQ(largest, sizeof(CGimmickManiWheel));
    // Ships carry their parts' and objects' matrices: a full ship group of the largest
    // fits the heap with room for the rest of the stage.
    const std::uint32_t ship = std::max({GetGimmickClassSize(25), GetGimmickClassSize(26), GetGimmickClassSize(35)});
    // Widened to 64 bits before multiplying, so the product cannot wrap and pass by accident. The
    // bound leaves one ship about 3/256 of the heap.
    EXPECT_LE(std::uint64_t{ship} * 64u, CGimmickManager::kHeapBytes * 3u / 4u);
    ASSERT_TRUE(CGimmickManager::Create());
    CGimmickManager& manager = *CGimmickManager::Instance();
    ASSERT_TRUE(manager.Initialize());
    ASSERT_TRUE(RegisterGimmickClass<CGimmickManiWheel>(38));
    for (std::uint32_t i = 0; i < CGimmickManager::kGimmicks; ++i) ASSERT_NE(manager.AddGimmick(38, -1), nullptr) << i;
    EXPECT_LE(manager.GetHeapUsed(), CGimmickManager::kHeapBytes);
    // Registered creators are kept apart from the manager, so destroying it would leave type 38
    // registered for later tests in the same process.
    ClearGimmickCreators();
    CGimmickManager::Destroy();
}

} // namespace
