// The gimmick manager over stand-in kinds: creation by type, the bounded lists, the id
// table, the step, the teardown and the state image.
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickStateImage.h"
#include "game/stage/StageObjectManager.h"
#include "tests/game/stage/GimmickStandIns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A placed group as the stage objects build it: its object type record and placement.
struct SPlacedGroup {
    // Both records start zeroed, so every byte the constructor leaves alone reads as 0. The group
    // keeps raw pointers into these arrays, so a copied instance would have a group that still
    // points at the source's bytes.
    std::uint8_t definition[64] = {};
    std::uint8_t placement[64] = {};
    SStageObjectGroup group{};
    // The defaults give durability class 0 and, with -1 for both ship values, a place in no ship
    // group.
    SPlacedGroup(std::int16_t type, std::int16_t id, std::int16_t listIndex, std::int8_t durabilityClass = 0,
                 std::int8_t shipGroup = -1, std::int8_t shipIndex = -1) {
        // Clear comes before the two pointers are set at the end, so it cannot wipe them.
        group.Clear();
        // The type is a 16-bit value inside a byte record, so it is copied in rather than written
        // through a cast pointer. The list index below also sits at byte 54, but of the placement,
        // not the definition.
        std::memcpy(definition + 54, &type, 2);
        definition[59] = static_cast<std::uint8_t>(durabilityClass);
        std::memcpy(placement + 48, &id, 2);
        // A negative value is kept as its byte pattern: -1 is stored as 0xFF and reads back as -1
        // only through a signed 8-bit type.
        placement[50] = static_cast<std::uint8_t>(shipGroup);
        placement[51] = static_cast<std::uint8_t>(shipIndex);
        std::memcpy(placement + 54, &listIndex, 2);
        group.definition = definition;
        group.placement = placement;
    }
};

class GimmickManagerTest : public ::testing::Test {
protected:
    SStandInGimmicks standIns;
    // A reference to the shared instance, not an owner: it dangles once TearDown has called
    // Destroy, so nothing may use it after that.
    CGimmickManager& gimmicks = MakeGimmickManager();
    void TearDown() override { CGimmickManager::Destroy(); }
};

TEST_F(GimmickManagerTest, EachPlacementIsMadeByItsTypesCreatorOrCountedWithout) {
    // Drops the creators the fixture brought in, which leaves type 45 as the one type that can be
    // made. The null result for type 0 below depends on this.
    ClearGimmickCreators();
    ASSERT_TRUE(RegisterGimmickClass<CStandInGimmick>(45));
    EXPECT_FALSE(RegisterGimmickClass<CStandInGimmick>(6)) << "type 6 names no class";
    EXPECT_EQ(gimmicks.AddGimmick(6, 1, 0), nullptr);
    EXPECT_EQ(gimmicks.AddGimmick(0, 1, 0), nullptr) << "the gate has not registered";
    EXPECT_EQ(gimmicks.AddGimmick(66, 1, 0), nullptr);
    CGimmickBasic* wall = gimmicks.AddGimmick(45, 1, 0);
    ASSERT_NE(wall, nullptr);
    const CGimmickManager::SCreationCounts counts = gimmicks.GetCreationCounts();
    // Types 6, 0 and 45 count as placements and 66 does not. One of the three is made, and just
    // one of the two refusals adds to withoutCreator.
    EXPECT_EQ(counts.placements, 3u) << "type 66 is past the table";
    EXPECT_EQ(counts.created, 1u);
    EXPECT_EQ(counts.withoutCreator, 1u);
    EXPECT_EQ(gimmicks.GetCount(), 1u);
    // The refused type 0 asked for list index 0, so a gate filed before the refusal would show up
    // here. In the same way all four calls passed id 1, and the lookup below must give the wall.
    EXPECT_EQ(gimmicks.GetGate(0), nullptr) << "no list changed for the refused ones";
    EXPECT_EQ(gimmicks.FindById(1), wall);
    // Names do not depend on registration: type 63 has no creator in this test and still answers.
    EXPECT_STREQ(GetGimmickClassName(63), "CGimmickActAttackPoint");
    EXPECT_EQ(GetGimmickClassName(52), nullptr);
}

TEST_F(GimmickManagerTest, ListsFileByTheirIndexWithinTheirLengthOnly) {
    // One row for each indexed list. The lambdas capture nothing, so they convert to the plain
    // function pointer, and lastIn is the list's length less one.
    struct SCase {
        std::int32_t type, listIndex;
        CGimmickBasic* (*get)(const CGimmickManager&, std::uint32_t);
        std::uint32_t lastIn;
    };
    const SCase cases[] = {
        {0, 0, [](const CGimmickManager& m, std::uint32_t i) { return m.GetGate(i); }, 63},
        {10, 0, [](const CGimmickManager& m, std::uint32_t i) { return m.GetBreakableA(i); }, 31},
        {45, 0, [](const CGimmickManager& m, std::uint32_t i) { return m.GetBreakableB(i); }, 31},
        {29, 0, [](const CGimmickManager& m, std::uint32_t i) { return m.GetLever(i); }, 15},
        {61, 0, [](const CGimmickManager& m, std::uint32_t i) { return m.GetMotion(i); }, 3},
    };
    for (const SCase& c : cases) {
        // Starts each row from empty lists and slots, so nothing filed by the row before can
        // satisfy or spoil the checks.
        SCOPED_TRACE(c.type);
        (void)gimmicks.Initialize();
        CGimmickBasic* first = gimmicks.AddGimmick(c.type, -1, 0);
        CGimmickBasic* last = gimmicks.AddGimmick(c.type, -1, static_cast<std::int32_t>(c.lastIn));
        CGimmickBasic* past = gimmicks.AddGimmick(c.type, -1, static_cast<std::int32_t>(c.lastIn + 1));
        CGimmickBasic* none = gimmicks.AddGimmick(c.type, -1, -1);
        ASSERT_TRUE(first && last && past && none) << "made and stepped even when not filed";
        EXPECT_EQ(c.get(gimmicks, 0), first);
        EXPECT_EQ(c.get(gimmicks, c.lastIn), last);
        EXPECT_EQ(c.get(gimmicks, c.lastIn + 1), nullptr);
        // The slots between the two ends must stay empty, which shows that the indices lastIn + 1
        // and -1 were neither wrapped nor clamped into the list.
        for (std::uint32_t i = 1; i < c.lastIn; ++i) EXPECT_EQ(c.get(gimmicks, i), nullptr);
    }
    // A two-state breakable at list index 40 is made but no breakable query finds it.
    (void)gimmicks.Initialize();
    // Index 40 is past the last breakable slot, 31. The loop asks up to 63, so it also covers
    // reads beyond the list's end, which must answer null.
    ASSERT_NE(gimmicks.AddGimmick(10, -1, 40), nullptr);
    for (std::uint32_t i = 0; i < 64; ++i) EXPECT_EQ(gimmicks.GetBreakableA(i), nullptr);
}

TEST_F(GimmickManagerTest, LaddersStandPointsShipsAndMovingShipsFileInTheirOrder) {
    // The second argument is the group's kind. Sixteen groups exist, 0 to 15, so 16 is refused.
    ASSERT_TRUE(gimmicks.InitShipGroup(3, 0));
    ASSERT_TRUE(gimmicks.InitShipGroup(4, 2));
    EXPECT_FALSE(gimmicks.InitShipGroup(16, 0));
    // The list index is -1 and the ladder is still found at 0: ladders are appended as they are
    // made instead of being filed by index.
    CGimmickBasic* ladder = gimmicks.AddGimmick(12, -1, -1);
    // After the type come id, list index, group record, ship group and ship index. This ship
    // therefore has list index 2 and sits at 63, the last place of group 3.
    CGimmickBasic* ship = gimmicks.AddGimmick(26, -1, 2, nullptr, 3, 63);
    CGimmickBasic* harbour = gimmicks.AddGimmick(35, -1, -1, nullptr, 3, 0);
    CGimmickBasic* stray = gimmicks.AddGimmick(25, -1, -1, nullptr, 3, 64);
    CGimmickBasic* dummy = gimmicks.AddGimmick(27, -1, -1, nullptr, 16, 0);
    ASSERT_TRUE(ladder && ship && harbour && stray && dummy);
    EXPECT_EQ(gimmicks.GetLadder(0), ladder);
    EXPECT_EQ(gimmicks.GetLadderCount(), 1u);
    EXPECT_EQ(gimmicks.GetLadder(64), nullptr);
    // Ship, harbour and stray each get a stand point in the order made. The stray has one although
    // its ship index 64 kept it out of the group.
    EXPECT_EQ(gimmicks.GetStandPointCount(), 3u) << "the dummy ship has no stand point";
    EXPECT_EQ(gimmicks.GetStandPoint(0), ship);
    EXPECT_EQ(gimmicks.GetStandPoint(2), stray);
    // A reference into the manager, so the state checked after ActivateShipGroups is the live
    // value and not an earlier copy.
    const SGimmickShipGroup& group = *gimmicks.GetShipGroup(3);
    EXPECT_EQ(group.ships[63], ship);
    EXPECT_EQ(group.ships[0], harbour);
    EXPECT_EQ(group.count, 2u) << "index 64 is out of the group";
    EXPECT_EQ(group.kind, 0);
    // A group without ship array (kind 2) and one of no kind file nothing.
    ASSERT_NE(gimmicks.AddGimmick(25, -1, -1, nullptr, 4, 1), nullptr);
    ASSERT_NE(gimmicks.AddGimmick(25, -1, -1, nullptr, 5, 1), nullptr);
    EXPECT_EQ(gimmicks.GetShipGroup(4)->ships[1], nullptr);
    EXPECT_EQ(gimmicks.GetShipGroup(5)->ships[1], nullptr);
    gimmicks.ActivateShipGroups();
    EXPECT_EQ(group.state, 1);
    EXPECT_EQ(gimmicks.GetShipGroup(4)->state, 0) << "only chained groups are solved";
    EXPECT_EQ(gimmicks.GetShipGroup(16), nullptr);
    EXPECT_EQ(gimmicks.GetMovingShipCount(), 1u);
    EXPECT_EQ(gimmicks.GetMovingShip(0), nullptr) << "stored at its index 2, read below the count";
}

TEST_F(GimmickManagerTest, TheIdTableKeepsIdsBelow200AndTheirUnits) {
    // Two gimmicks share id 7 so that each call shows which of them it reaches: FindById gives the
    // first, GetCenterById the last, SetDurabilityById both and SetVectorById the first.
    SPlacedGroup a(45, 7, -1), b(45, 7, -1);
    a.group.centre = Vector4{1.0f, 2.0f, 3.0f, 1.0f};
    b.group.centre = Vector4{4.0f, 5.0f, 6.0f, 1.0f};
    CGimmickBasic* first = gimmicks.AddGimmickFromData(&a.group);
    CGimmickBasic* second = gimmicks.AddGimmickFromData(&b.group);
    CGimmickBasic* high = gimmicks.AddGimmick(45, 200);
    ASSERT_TRUE(first && second && high);
    // Id 200 is one past the table, yet the gimmick is made and takes slot 2; it just cannot be
    // looked up by id.
    EXPECT_EQ(high->slotIndex, 2);
    EXPECT_EQ(gimmicks.FindById(200), nullptr);
    EXPECT_EQ(gimmicks.FindById(7), first);
    Vector4 centre{};
    EXPECT_TRUE(gimmicks.GetCenterById(7, &centre));
    EXPECT_FLOAT_EQ(centre.x, 4.0f) << "the last with the id";
    EXPECT_FALSE(gimmicks.GetCenterById(8, &centre));
    // The failed lookup of id 8 must leave the output alone, so w still holds the 1 from the
    // lookup before.
    EXPECT_FLOAT_EQ(centre.w, 1.0f);
    EXPECT_TRUE(gimmicks.SetDurabilityById(7, 30.0f));
    EXPECT_FLOAT_EQ(first->maxHp, 30.0f);
    EXPECT_FLOAT_EQ(second->previousHp, 30.0f);
    EXPECT_TRUE(gimmicks.RequestStateById(7, 2));
    EXPECT_EQ(StandIn(second).requestedState, 2);
    EXPECT_FALSE(gimmicks.RequestStateById(-1, 2));
    EXPECT_TRUE(gimmicks.SetRecordValueById(7, 99));
    EXPECT_EQ(b.group.scriptValue, 99);
    EXPECT_TRUE(gimmicks.SetVectorById(7, Vector4{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(first->hitVector.z, 1.0f);
    // The vector passed in has w 0, so a second gimmick still reading w 1 was not written.
    EXPECT_FLOAT_EQ(second->hitVector.w, 1.0f) << "the first only";

    // Five units are offered to four places: 10 to 13 fill indices 0 to 3 and 14 is dropped, so
    // index 4 answers kNoUnit.
    for (std::uint32_t u = 10; u < 15; ++u) gimmicks.AttachUnitById(7, u);
    EXPECT_EQ(gimmicks.GetAttachedUnit(7, 3), 13u);
    EXPECT_EQ(gimmicks.GetAttachedUnit(7, 4), CGimmickManager::kNoUnit);
    EXPECT_EQ(gimmicks.GetAttachedUnit(9, 0), CGimmickManager::kNoUnit);
    gimmicks.DetachUnitsById(7);
    EXPECT_EQ(gimmicks.GetAttachedUnit(7, 0), CGimmickManager::kNoUnit);

    // The data's id list past its end names id -1: nothing.
    std::int32_t id = 0, value = 0;
    CGimmickManager::ReadIdMap(nullptr, 3, &id, &value);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(value, -1);
    // Index 1000 is past the data's list, so it resolves to id -1 and the call reports false.
    EXPECT_FALSE(gimmicks.SetDurabilityByDataIndex(1000, 5.0f));
}

TEST_F(GimmickManagerTest, DurabilityComesFromTheClassAndDamageStopsAtZero) {
    // Class 3 gives 200 points, while class 7 falls back to 1. The first group also carries list
    // index 3, ship group 4 and ship index 5, which must arrive unchanged on the gimmick.
    SPlacedGroup strong(45, 1, 3, 3, 4, 5), odd(45, 2, -1, 7);
    CGimmickBasic* g = gimmicks.AddGimmickFromData(&strong.group);
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->hp, 200.0f);
    EXPECT_FLOAT_EQ(g->maxHp, 200.0f);
    EXPECT_EQ(g->state, -1);
    EXPECT_EQ(g->linkGroup, 4);
    EXPECT_EQ(g->linkIndex, 5);
    EXPECT_EQ(gimmicks.GetBreakableB(3), g);
    EXPECT_FLOAT_EQ(gimmicks.AddGimmickFromData(&odd.group)->maxHp, 1.0f);
    gimmicks.DamageGimmick(0, 150);
    EXPECT_FLOAT_EQ(g->hp, 50.0f);
    // This amount does not fit a signed 32-bit integer; read as one it would be negative and raise
    // the points. The result must be 0, with previousHp holding the 50 left by the hit before (200
    // - 150).
    gimmicks.DamageGimmick(0, 4000000000u);
    EXPECT_FLOAT_EQ(g->hp, 0.0f);
    EXPECT_FLOAT_EQ(g->previousHp, 50.0f);
    // Slot 512 is one past the last, 511. The call has no result to check; it only has to return
    // without harm.
    gimmicks.DamageGimmick(512, 1);
}

TEST_F(GimmickManagerTest, TheStepRunsInSlotOrderAndTheTeardownReturnsTheHeap) {
    // Heap use with no gimmick made yet. The last check compares against it to show that a cleared
    // and initialized manager starts from the same amount.
    const std::uint64_t arrays = gimmicks.GetHeapUsed();
    EXPECT_GT(arrays, 0u);
    for (std::uint32_t i = 0; i < CGimmickManager::kGimmicks; ++i) ASSERT_NE(gimmicks.AddGimmick(13, -1), nullptr);
    const std::uint64_t full = gimmicks.GetHeapUsed();
    EXPECT_LE(full, CGimmickManager::kHeapBytes);
    EXPECT_EQ(gimmicks.AddGimmick(13, -1), nullptr) << "the 513th";
    EXPECT_EQ(gimmicks.GetHeapUsed(), full) << "refused before anything is allocated";
    gimmicks.StartAll();
    gimmicks.Update(0.25f);
    // Slot 511 is the last one, so its single update shows that the step reaches the end of the
    // full table.
    EXPECT_EQ(StandIn(gimmicks.GetGimmick(511)).updates, 1u);
    EXPECT_EQ(StandIn(gimmicks.GetGimmick(0)).starts, 1u);
    EXPECT_FLOAT_EQ(StandIn(gimmicks.GetGimmick(7)).lastStep, 0.25f);
    gimmicks.DestroyGimmick(gimmicks.GetGimmick(4));
    EXPECT_EQ(gimmicks.GetCount(), 511u);
    CGimmickBasic* again = gimmicks.AddGimmick(13, -1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->slotIndex, 4) << "the freed slot is taken again";
    gimmicks.Clear();
    EXPECT_EQ(gimmicks.GetCount(), 0u);
    EXPECT_EQ(gimmicks.GetGimmick(0), nullptr);
    // A second Clear with nothing left to free must be harmless.
    gimmicks.Clear();
    EXPECT_EQ(gimmicks.AddGimmick(13, -1), nullptr) << "no heap until the next Initialize";
    ASSERT_TRUE(gimmicks.Initialize());
    EXPECT_EQ(gimmicks.GetHeapUsed(), arrays);
}

TEST_F(GimmickManagerTest, TheStateImageRoundTripsAndRefusesWhatDoesNotFit) {
    // Filled with a non-zero pattern so that the zero expected at byte 16 can come only from the
    // save.
    std::vector<std::uint8_t> image(kGimmickStateBytes, 0xAB);
    CGimmickBasic* wall = gimmicks.AddGimmick(45, -1);
    CGimmickBasic* wall2 = gimmicks.AddGimmick(10, -1);
    CGimmickBasic* unsaved = gimmicks.AddGimmick(61, -1);
    CGimmickBasic* switcher = gimmicks.AddGimmick(48, -1);
    ASSERT_TRUE(wall && wall2 && unsaved && switcher);
    wall->state = 5;
    wall2->state = 6;
    switcher->state = 9;
    ASSERT_TRUE(SaveAllStates(gimmicks, image.data()));
    EXPECT_EQ(image[0], 0x53);
    // The count covers all four gimmicks, including the type 61 one whose state is not checked in
    // the image.
    EXPECT_EQ(image[12], 4u);
    EXPECT_EQ(image[3600], 5u) << "kind 3's first record";
    // Types 45 and 10 share one area, in the order made, with 52 bytes to a record: the second
    // starts at 3652.
    EXPECT_EQ(image[3600 + 52], 6u) << "its second";
    EXPECT_EQ(image[37344], 9u) << "kind 29";
    EXPECT_EQ(image[16], 0u) << "zero-filled";
    // Cleared so that the values expected after the load can come only from the image.
    wall->state = wall2->state = switcher->state = 0;
    ASSERT_TRUE(LoadAllStates(gimmicks, image.data()));
    EXPECT_EQ(wall->state, 5);
    EXPECT_EQ(switcher->state, 9);

    std::vector<std::uint8_t> wrong = image;
    // One changed header byte must make the load fail before any record is applied; otherwise the
    // wall would go back to 5.
    wrong[4] = 1;
    wall->state = 0;
    EXPECT_FALSE(LoadAllStates(gimmicks, wrong.data()));
    EXPECT_EQ(wall->state, 0) << "nothing touched";
    // A second environment-map switch has no room in its area: refused before writing.
    ASSERT_NE(gimmicks.AddGimmick(48, -1), nullptr);
    std::vector<std::uint8_t> untouched(kGimmickStateBytes, 0xCD);
    EXPECT_FALSE(SaveAllStates(gimmicks, untouched.data()));
    EXPECT_EQ(untouched[0], 0xCD);
    // Five gimmicks now exist, so this makes the stored count agree with them. The refusal then
    // has to come from the second type 48 gimmick, which has no record to load from.
    image[12] = 5;
    EXPECT_FALSE(LoadAllStates(gimmicks, image.data()));
}

} // namespace
