// The actor framework's small shared routines: record defaults, the owner link of
// thrown objects, the bounded containers and the position helpers.
#include <gtest/gtest.h>

#include "game/action/ActorAngles.h"
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/PositionRoutines.h"
#include "game/action/core/MotionNodeEntry.h"
#include "game/action/core/ActorSearches.h"
#include "game/action/core/SparseRecordTable.h"
#include "game/action/ActorInterpolators.h"

#include <cmath>

namespace {

// End times are stored in tenths of a second, so 25 reads as 2.5 and 0xFFFE as 6553.4. 0xFFFF is
// the marker for no end time and comes back undivided as 65535.0, which a default entry also
// gives. Callers must treat that value as a marker, not as a time.
TEST(SupportRoutinesTest, MotionNodeEntryEndTimeInSecondsOrNone) {
    struct Case {
        std::uint16_t endTime;
        float seconds;
    };
    const Case cases[] = {{0, 0.0f}, {1, 0.1f}, {25, 2.5f}, {0xFFFE, 6553.4f}, {0xFFFF, 65535.0f}};
    for (const Case& c : cases) {
        MotionNodeEntry entry;
        entry.startTime = 7;
        entry.endTime = c.endTime;
        EXPECT_FLOAT_EQ(GetMotionNodeEntryEndTime(entry), c.seconds) << c.endTime;
    }
    // The first time does not take part.
    EXPECT_EQ(GetMotionNodeEntryEndTime(MotionNodeEntry{}), 65535.0f);
}

// The comparisons are exact, so the expected values must use the same float constant as the
// routine. The range excludes -pi and includes pi: -pi is moved up to pi, while pi itself stays.
TEST(SupportRoutinesTest, YawIsCorrectedOnceIntoHalfOpenTurn) {
    constexpr float kPi = 3.14159265f;
    struct Case {
        float angle, stored;
    };
    // Worked by hand: one correction by 2 pi (as a float, 6.2831855).
    const Case cases[] = {
        {4.0f, 4.0f - 6.2831855f}, {-kPi, -kPi + 6.2831855f}, {kPi, kPi}, {0.5f, 0.5f}, {-4.0f, -4.0f + 6.2831855f},
        {9.0f, 9.0f - 6.2831855f}, // still above pi: one step only
    };
    for (const Case& c : cases) {
        CVeskModulePositionBase position;
        SetYawAngle(&position, c.angle);
        EXPECT_EQ(position.m_rotation.y, c.stored) << c.angle;
    }
    // Each setter stores an already corrected angle, so the calls can be chained: 3.0 + 0.5 = 3.5
    // lies above pi and is stored as about -2.783.
    CVeskModulePositionBase position;
    SetYawAngle(&position, 3.0f);
    AddYawAngle(&position, 0.5f);
    EXPECT_EQ(position.m_rotation.y, 3.5f - 6.2831855f);
    // A turn target gets the same correction as the yaw, -4.0 becoming about 2.283, while the
    // remaining time is stored as given.
    SetTurnTarget(&position, -4.0f, 12.0f);
    EXPECT_EQ(position.m_yawTurn.remaining, 12.0f);
    EXPECT_EQ(position.m_yawTurn.target, -4.0f + 6.2831855f);

    // Yaw is measured from +z towards +x, as atan2(dx, dz): +z gives 0, +x gives pi / 2 and -z
    // gives pi. The first target is also 5 higher, which shows that height is ignored.
    const Vector4 origin = {10.0f, 0.0f, 10.0f, 1.0f};
    EXPECT_EQ(YawTowards(origin, {10.0f, 5.0f, 20.0f, 1.0f}), 0.0f);
    EXPECT_FLOAT_EQ(YawTowards(origin, {20.0f, 0.0f, 10.0f, 1.0f}), kPi / 2.0f);
    EXPECT_FLOAT_EQ(YawTowards(origin, {10.0f, 0.0f, 0.0f, 1.0f}), kPi);
}

TEST(SupportRoutinesTest, TurnAndMoveTimers) {
    CVeskModulePositionBase position;
    EXPECT_FALSE(IsTurnOrMoveActive(&position));
    EXPECT_FALSE(IsTimedMoveActive(&position));
    // One running timer is enough, so pitch, yaw and the timed move are each made the sole
    // positive one in turn.
    position.m_pitchTurn.remaining = 0.5f;
    EXPECT_TRUE(IsTurnOrMoveActive(&position));
    position.m_pitchTurn.remaining = 0.0f; // exactly 0 is over
    position.m_yawTurn.remaining = 1.0f;
    EXPECT_TRUE(IsTurnOrMoveActive(&position));
    position.m_yawTurn.remaining = -1.0f;
    position.m_moveToTime = 2.0f;
    EXPECT_TRUE(IsTurnOrMoveActive(&position));
    // A timed move without a vector moves nothing; a NaN lane counts as moving.
    EXPECT_FALSE(IsTimedMoveActive(&position));
    position.m_moveToTarget = {0.0f, 0.0f, 0.0f, 5.0f}; // w takes no part
    EXPECT_FALSE(IsTimedMoveActive(&position));
    // NaN compares unequal to 0, so a lane test written as "not equal to zero" accepts it; a test
    // on the vector's length being above 0 would not.
    position.m_moveToTarget = {0.0f, std::nanf(""), 0.0f, 0.0f};
    EXPECT_TRUE(IsTimedMoveActive(&position));
    position.m_moveToTarget = {0.0f, 0.0f, -1.0f, 0.0f};
    EXPECT_TRUE(IsTimedMoveActive(&position));
    // The target vector is still set here, so the time alone ends the move: both a positive time
    // and a nonzero x, y or z are needed.
    position.m_moveToTime = 0.0f;
    EXPECT_FALSE(IsTimedMoveActive(&position));
}

TEST(SupportRoutinesTest, WorldBoundsAndClampedDistance) {
    const float nan = std::nanf("");
    struct Case {
        Vector4 point;
        bool inside;
    };
    // A point is inside when x and z lie in [0, 64000) and y is at least 0, with 1e9 still
    // accepted as a height. The origin is refused although it meets these ranges, whether w is 0
    // or 1. A NaN w breaks the match with the origin and lets the point through, while a NaN x
    // fails the range test.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f}, false},      {{0.0f, 0.0f, 0.0f, 0.0f}, false},
        {{0.0f, 0.0f, 0.0f, nan}, true},        {{1.0f, 0.0f, 0.0f, 1.0f}, true},
        {{63999.0f, 5.0f, 63999.0f, 1.0f}, true}, {{64000.0f, 0.0f, 5.0f, 1.0f}, false},
        {{5.0f, 0.0f, 64000.0f, 1.0f}, false},  {{-0.5f, 0.0f, 5.0f, 1.0f}, false},
        {{5.0f, -0.01f, 5.0f, 1.0f}, false},    {{5.0f, 1e9f, 5.0f, 1.0f}, true},
        {{nan, 1.0f, 1.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInsideWorldBounds(c.point), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
    // The field starts at 7 so that a call that wrote nothing would show. Values are limited to 0
    // through 30000 before they are stored.
    float field = 7.0f;
    SetClampedDistance(&field, -3.0f);
    EXPECT_EQ(field, 0.0f);
    SetClampedDistance(&field, 30000.5f);
    EXPECT_EQ(field, 30000.0f);
    SetClampedDistance(&field, 125.0f);
    EXPECT_EQ(field, 125.0f);
}

TEST(SupportRoutinesTest, ParameterRecordTests) {
    SAttackRecordView record;
    struct FlagCase {
        std::uint64_t flags;
        bool set;
    };
    // Bit 11 or bit 12 sets the parameter flag, and bit 14 overrides bit 11. Bit 13 has no such
    // effect, as the last case shows.
    const FlagCase flags[] = {
        {0, false}, {1ull << 11, true}, {1ull << 12, true}, {(1ull << 11) | (1ull << 14), false},
        {1ull << 14, false}, {(1ull << 12) | (1ull << 13), true},
    };
    for (const FlagCase& c : flags) {
        record.flagsA = c.flags;
        EXPECT_EQ(IsParameterFlagSet(record), c.set) << c.flags;
    }
    // Both ends of the band belong to it: 34 and 38 match, 39 does not.
    record.objectKind = 34;
    EXPECT_TRUE(IsKindInBand(record, 34, 38));
    record.objectKind = 38;
    EXPECT_TRUE(IsKindInBand(record, 34, 38));
    record.objectKind = 39;
    EXPECT_FALSE(IsKindInBand(record, 34, 38));
    record.objectKind = 255; // none, even for a band reaching it
    EXPECT_FALSE(IsKindInBand(record, 200, 255));
    // A count of 0 selects the default of 60 frames; any other tested value is used directly as
    // the number of frames.
    record.successorGenerations = 0;
    EXPECT_EQ(GetLifetimeFrames(record), 60);
    record.successorGenerations = 1;
    EXPECT_EQ(GetLifetimeFrames(record), 1);
    record.successorGenerations = 255;
    EXPECT_EQ(GetLifetimeFrames(record), 255);
}

TEST(SupportRoutinesTest, SparseRecordsAreFoundAmongTheUsedOnesAndAddedToTheFirstFree) {
    SSparseRecord records[4];
    // The table holds pointers, and its capacity of 5 counts the null slot, so both the search and
    // the add must step over null entries.
    SSparseRecord* slots[5] = {&records[0], &records[1], &records[2], &records[3], nullptr};
    SSparseRecordTable table{slots, 5, 0};
    // A free record whose key field still holds a key is never answered.
    records[1].key = -1;
    records[1].value = 99;
    EXPECT_EQ(FindSparseRecord(&table, -1), nullptr);
    // Old flags are preset to show what an add keeps. Bit 30 survives from the old word, the old
    // low value 5 is overwritten, and bit 31 is dropped from both words, giving 0x7FFFFFFF.
    records[0].flags = (1u << 30) | (1u << 31) | 5u;
    ASSERT_TRUE(AddSparseRecord(&table, 10, 0xFFFFFFFFu, 7, 70));
    EXPECT_EQ(records[0].key, 7);
    EXPECT_EQ(records[0].value, 10u);
    EXPECT_EQ(records[0].extra, 70u);
    EXPECT_EQ(records[0].flags, 0x7FFFFFFFu) << "bit 30 kept, bit 31 cleared, the low 30 bits taken";
    // The same masking on a record without bit 30: 0x80000003 loses bit 31 and leaves 3.
    ASSERT_TRUE(AddSparseRecord(&table, 20, 0x80000003u, 8, 80));
    EXPECT_EQ(records[1].flags, 3u);
    ASSERT_TRUE(AddSparseRecord(&table, 30, 0, 9, 90));
    EXPECT_EQ(table.liveCount, 3u);
    EXPECT_EQ(FindSparseRecord(&table, 8), &records[1]);
    EXPECT_EQ(FindSparseRecord(&table, 4), nullptr);
    EXPECT_EQ(FindSparseEntry(&table, 8), 20u) << "the record's value";
    // A missing key yields 0, so a caller of this routine can't tell it from a record whose value
    // is 0.
    EXPECT_EQ(FindSparseEntry(&table, 4), 0u);
    // Freed in the middle: the record stays in place and the search walks past it.
    records[1].key = -1;
    // Freeing by hand takes two steps, the key and the count. The count must equal the number of
    // used records, because the search uses it to decide when to stop.
    table.liveCount = 2;
    EXPECT_EQ(FindSparseRecord(&table, 8), nullptr);
    // The walk counts records[0], passes the free records[1] without counting it, and reaches
    // records[2] as the second used record.
    EXPECT_EQ(FindSparseRecord(&table, 9), &records[2]);
    // The search stops once it has seen the live count of used records.
    records[3].key = 11;
    EXPECT_EQ(FindSparseRecord(&table, 11), nullptr);
    // With the count at 3 the search goes on past records[2] and reaches records[3].
    table.liveCount = 3;
    EXPECT_EQ(FindSparseRecord(&table, 11), &records[3]);
    ASSERT_TRUE(AddSparseRecord(&table, 40, 0, 12, 0));
    EXPECT_EQ(records[1].key, 12) << "the first free record";
    // A failed add leaves the live count at 4.
    EXPECT_FALSE(AddSparseRecord(&table, 50, 0, 13, 0)) << "full; the null slot holds no record";
    EXPECT_EQ(table.liveCount, 4u);
    SSparseRecordTable none{};
    EXPECT_EQ(FindSparseRecord(&none, 0), nullptr);
    EXPECT_FALSE(AddSparseRecord(&none, 1, 0, 0, 0));
}

TEST(SupportRoutinesTest, CopyHitInfoTakesTheBitsWithTheirCounters) {
    UnitCountdownSet source{};
    source.Clear();
    source.Set(0, 3);
    // 0 and 315 are the two ends of the unit range. Bit 315 falls in mask word 315 / 32 = 9, which
    // the last check compares.
    source.Set(315, UnitCountdownSet::kForever);
    UnitCountdownSet copy{};
    copy.Clear();
    // The destination holds a unit that the source lacks, so a copy that merged the masks would
    // leave unit 100 set.
    copy.Set(100, 9);
    CopyHitInfo(&copy, &source);
    EXPECT_TRUE(copy.Has(0));
    EXPECT_TRUE(copy.Has(315));
    EXPECT_FALSE(copy.Has(100));
    EXPECT_EQ(copy.frames[0], 3u);
    EXPECT_EQ(copy.frames[315], UnitCountdownSet::kForever);
    EXPECT_EQ(copy.mask[9], source.mask[9]);
}

TEST(SupportRoutinesTest, ASearchFilterHasANearZoneByItsInnerAngleOrDistance) {
    const struct {
        float innerAngle, innerDistance;
        // The test is "not equal to zero" on either inner value: -0.0 equals 0 and gives no zone,
        // while -1 does give one. The outer fields are all nonzero below to show that they have no
        // influence.
        bool near;
    } cases[] = {{0.0f, 0.0f, false}, {-0.0f, 0.0f, false}, {30.0f, 0.0f, true}, {0.0f, 500.0f, true}, {-1.0f, 0.0f, true}};
    for (const auto& c : cases) {
        S_VESK_SEARCH_FILTER filter;
        filter.minDistance = 1.0f;
        filter.maxDistance = 2.0f;
        filter.halfAngle = 3.0f;
        filter.maxCount = 4;
        filter.innerHalfAngle = c.innerAngle;
        filter.innerMaxDistance = c.innerDistance;
        EXPECT_EQ(HasPlanarValue(filter), c.near) << c.innerAngle << " " << c.innerDistance;
    }
}

} // namespace
