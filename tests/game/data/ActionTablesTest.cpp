// Automatic attacks, manoeuvres, weapon collisions and camera paths.
#include "game/data/AutoAttackFixData.h"
#include "game/data/CameraPathFixData.h"
#include "game/data/WeaponCollisionFixData.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

TEST(HoldAttack, ListACountsEveryUsedEntryButOnlyTheFirstCountAreAllowed) {
    fixtures::ByteWriter w;
    // After five header bytes, list A has 16 entries: 7, 12, 255, 3 and twelve more 255. 255 marks
    // an unused entry, so countA is 3, but a lookup goes through the first three entries (7, 12,
    // 255) and never reaches slot 3. List B follows with one used entry out of eight.
    w.U16(0).U16(0).U8(0).U8(7).U8(12).U8(255).U8(3).Fill(12, 255).U8(1).Fill(7, 255).Fill(16, 255).U8(0);
    const CHoldAttackData h = ReadRecord<CHoldAttackData>(w.Take());
    EXPECT_EQ(h.countA, 3);
    EXPECT_EQ(h.countB, 1);
    EXPECT_TRUE(h.AllowsSlot(7));
    EXPECT_TRUE(h.AllowsSlot(12));
    EXPECT_FALSE(h.AllowsSlot(3));
}

// The three tables exist but start empty in each test, so a null answer comes from the lookup and
// not from a missing instance, unless the test destroys the table itself.
class AutoAttacks : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllAutoAttackData::Create();
        CAllHoldAttackData::Create();
        CAllOrbitalManeuverData::Create();
    }
    void TearDown() override {
        CAllAutoAttackData::Destroy();
        CAllHoldAttackData::Destroy();
        CAllOrbitalManeuverData::Destroy();
    }
};

TEST_F(AutoAttacks, SetAndSlotWithoutRecordAnswerNull) {
    CAutoAttackData a;
    a.Reset();
    Bytes all;
    // A record id is (set - 1) * 60 + slot: set 2 slot 1 gives 61, set 11 slot 59 gives 659. Id
    // 660 would be set 12 slot 0 and is refused on reading, which leaves a count of 2.
    for (std::uint16_t id : {61, 659, 660}) {
        a.id = id;
        Append(all, WriteRecord(a));
    }
    ASSERT_TRUE(ReadInto(*CAllAutoAttackData::GetInstance(), all));
    EXPECT_EQ(CAllAutoAttackData::GetInstance()->GetCount(), 2);
    EXPECT_NE(FindAutoAttack(2, 1), nullptr);
    EXPECT_NE(FindAutoAttack(11, 59), nullptr);
    EXPECT_EQ(FindAutoAttack(2, 2), nullptr);
    EXPECT_EQ(FindAutoAttack(0, 61), nullptr); // would alias record 1 of set 2
    EXPECT_EQ(FindAutoAttack(1, 60), nullptr);
    EXPECT_EQ(FindAutoAttack(12, 0), nullptr);
    EXPECT_EQ(FindHoldAttack(1, 0), nullptr);
    EXPECT_EQ(FindHoldAttack(1, 2), nullptr);
    // With the table gone the lookup has to answer null. TearDown destroys it a second time, so
    // Destroy must accept that.
    CAllAutoAttackData::Destroy();
    EXPECT_EQ(FindAutoAttack(2, 1), nullptr);
}

TEST_F(AutoAttacks, ManoeuvrePhasesAndParameterBytes) {
    COrbitalManeuverData m;
    m.Reset();
    m.id = 0;
    // Phase 1 gets 100, 200 and so on up to 700, so each output below can be traced to its place
    // in the row.
    for (int k = 0; k < 7; ++k) m.phases[1][k] = static_cast<std::int16_t>(100 * (k + 1));
    ASSERT_TRUE(ReadInto(*CAllOrbitalManeuverData::GetInstance(), WriteRecord(m)));
    // Manoeuvre numbers start at 70, which maps to record id 0.
    EXPECT_NE(FindOrbitalManeuver(70), nullptr);
    EXPECT_EQ(FindOrbitalManeuver(69), nullptr);
    EXPECT_EQ(FindOrbitalManeuver(120), nullptr);

    Vector4 first{0, 0, 0, 9}, second{};
    // The first three values go out unscaled and first.w is left alone. The fourth and fifth are
    // divided by 100 (400 becomes 4.0, 500 becomes 5.0), while the seventh lands in second.w as
    // 700.
    m.GetPhaseParams(&first, &second, 1);
    EXPECT_EQ(first.x, 100.0f);
    EXPECT_EQ(first.z, 300.0f);
    EXPECT_EQ(first.w, 9.0f); // kept
    EXPECT_FLOAT_EQ(second.x, 4.0f);
    EXPECT_FLOAT_EQ(second.y, 5.0f);
    EXPECT_EQ(second.w, 700.0f);
    Vector4 untouched{1, 2, 3, 4};
    // Phase 3 is out of range and must write nothing; one vector serves as both outputs, so a
    // write to x through either would show.
    m.GetPhaseParams(&untouched, &untouched, 3);
    EXPECT_EQ(untouched.x, 1.0f);
}

TEST(WeaponResource, InterleavedSlotsAndTheirCount) {
    // The type byte is followed by four pairs of slot and companion. 255 marks an unused slot, so
    // 10 and 11 count and the last two pairs do not.
    const CWeaponResourceData r = ReadRecord<CWeaponResourceData>({0x02, 0x0A, 0x01, 0x0B, 0x02, 0xFF, 0x00, 0xFF, 0x00});
    EXPECT_EQ(r.weaponType, 2);
    EXPECT_EQ(r.slots[0], 10);
    EXPECT_EQ(r.slots[1], 11);
    EXPECT_EQ(r.companions[1], 2);
    EXPECT_EQ(CountCollisionSlots(r), 2);
    // Slots 3, 255, 7, 255: counting goes on past the gap and finds 2.
    const CWeaponResourceData gap = ReadRecord<CWeaponResourceData>({0x00, 3, 0, 255, 0, 7, 0, 255, 0});
    EXPECT_EQ(CountCollisionSlots(gap), 2);
    EXPECT_FALSE(ReadRecord<CWeaponResourceData>({20, 0, 0, 0, 0, 0, 0, 0, 0}).IsAccepted());
}

TEST(WeaponCollision, BoxSegmentsStretchAndPickTheirBox) {
    fixtures::ByteWriter w;
    // Start and end alternate per axis: x runs from 0 to 100, y from 1 to 3, z from 10 to 30.
    w.I16(0).I16(100).I16(1).I16(3).I16(10).I16(30); // box 0, interleaved
    w.I16(5).I16(5).I16(5).I16(5).I16(5).I16(5);     // box 1
    w.Fill(20);
    // Entries of three bytes, whose last byte picks the box: entry 0 holds 5, which falls back to
    // box 0, and entry 1 holds 1 for box 1.
    w.U8(1).U8(0).U8(5).U8(1).U8(0).U8(1).Fill(15, 255);
    w.U8(4).U8(0).U8(0);
    CWeaponCollisionData c = ReadRecord<CWeaponCollisionData>(w.Take());
    EXPECT_EQ(c.Id(), 4);
    Vector4 s, e;
    c.GetBoxSegment(0, 1.5f, 0, &s, &e); // e2 5 takes box 0
    EXPECT_FLOAT_EQ(e.x, 150.0f);
    EXPECT_FLOAT_EQ(s.y, 1.0f);
    EXPECT_FLOAT_EQ(e.z, 30.0f);
    c.GetBoxSegment(1, 2.0f, 0, &s, &e);
    EXPECT_FLOAT_EQ(s.x, 5.0f); // box 1
    c.stretchMode = 1;
    c.GetBoxSegment(0, 2.0f, 1, &s, &e);
    EXPECT_FLOAT_EQ(s.x, 0.0f);
    EXPECT_FLOAT_EQ(e.x, 100.0f); // midpoint of 0 and 200
    c.stretchMode = 2;
    // The stretch scales the length and not the end coordinate: z runs from 10 to 30, so 20 * 2
    // puts the end at 10 + 40 = 50, where 30 * 2 would give 60.
    c.GetBoxSegment(0, 2.0f, 2, &s, &e);
    EXPECT_FLOAT_EQ(e.z, 50.0f);
    EXPECT_FLOAT_EQ(s.z, 30.0f); // start moved to the middle of 10 and 50
}

TEST(CameraPath, PointsAroundTheirAnchors) {
    const Vector4 anchor{1, 2, 3, 1};
    // With both angles zero the offset points along +z, so only z changes: 3 + 100 = 103.
    const Vector4 a = PointFromSpherical(anchor, 100, 0, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(a.x, 1.0f);
    EXPECT_FLOAT_EQ(a.y, 2.0f);
    EXPECT_FLOAT_EQ(a.z, 103.0f);
    EXPECT_FLOAT_EQ(a.w, 1.0f);

    fixtures::ByteWriter w;
    w.I16(3).U16(60).I16(-1).I16(0).I16(10).I16(0).I16(0).U8(0);
    // Angles are signed bytes in steps of 5 degrees, stored in pairs: 18 is angles[1][1], or 90
    // degrees, and -1 is angles[3][0].
    w.I8(0).I8(0).I8(0).I8(18).I8(0).I8(0).I8(-1).I8(0).U8(0);
    const CCameraCtlFixData r = ReadRecord<CCameraCtlFixData>(w.Take());
    const Vector4 origin{0, 0, 0, 1};
    // The distance 10 along +z is turned onto +x. The comparison has a tolerance because the
    // cosine of 90 degrees is not exactly zero in floating point.
    const Vector4 b = r.GetPointB(origin, nullptr, nullptr); // beta 90 degrees about y
    EXPECT_NEAR(b.x, 10.0f, 1e-4f);
    EXPECT_NEAR(b.z, 0.0f, 1e-4f);
    EXPECT_EQ(r.angles[3][0], -1); // -5 degrees
    EXPECT_EQ(r.nextId, -1);
}

} // namespace
