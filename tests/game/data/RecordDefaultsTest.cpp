// Records as their tables' element constructors leave them, before any data fills them:
// the none values a reader tests for, never whatever the storage held.
#include "game/data/AlgoFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/SkillFixData.h"
#include "game/data/UnitKey.h"
#include "game/data/WeaponCollisionFixData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

// Builds the record in storage filled with a pattern, as a table slot reused would be.
template <typename T>
struct DirtyRecord {
    // The record is created without parentheses on purpose. With them, a type lacking its own
    // constructor would be zeroed first, and a member left unset would pass as 0. The 0xA5 pattern
    // matches none of the expected values, so an unset member fails its check.
    DirtyRecord() {
        std::memset(storage, 0xA5, sizeof storage);
        record = new (storage) T;
    }
    // Placement new has no matching delete, so the destructor is called by hand and the storage
    // goes with this object.
    ~DirtyRecord() { record->~T(); }
    alignas(T) unsigned char storage[sizeof(T)];
    // Points into this object's own storage. A copy would still point at the source's record and
    // destroy it a second time, so keep instances where they are built.
    T* record;
};

TEST(RecordDefaultsTest, UnitKeysStartAsNoneAndCompareAllThreeFields) {
    const CUnitKey none;
    EXPECT_EQ(none.id, 0xFFFF);
    EXPECT_EQ(none.kind, 0xFF);
    EXPECT_EQ(none.partySlot, 0xFF);
    const CUnitKey a = CUnitKey::Make(7, 1, 2);
    CUnitKey b;
    b = a;
    EXPECT_TRUE(a == b);
    // Each of the three keys differs from a in one field only, so a comparison that skips a field
    // fails on exactly one line.
    EXPECT_FALSE(a == CUnitKey::Make(8, 1, 2));
    EXPECT_FALSE(a == CUnitKey::Make(7, 2, 2));
    EXPECT_FALSE(a == CUnitKey::Make(7, 1, 3));
}

TEST(RecordDefaultsTest, BodyModelRecordsReferenceNothing) {
    DirtyRecord<CBodyModelResourceData> d;
    const CBodyModelResourceData& r = *d.record;
    EXPECT_EQ(r.id, -1);
    EXPECT_EQ(r.firstModelRef, -1);
    EXPECT_EQ(r.secondModelRef, -1);
    EXPECT_EQ(r.eyelidJoint1, -1);
    EXPECT_EQ(r.eyelidJoint2, -1);
    EXPECT_EQ(r.eyeTraceJoint0, -1);
    EXPECT_EQ(r.eyeTraceJoint1, -1);
    EXPECT_EQ(r.eyeTraceJoint2, -1);
    for (std::int16_t slot : r.resourceSlots) EXPECT_EQ(slot, -1);
    for (std::int16_t part : r.partsModelIds) EXPECT_EQ(part, -1);
    // The length uses -1 for none, while the heights, offsets and angles below start at 0.
    EXPECT_EQ(r.offsetLength, -1);
    EXPECT_EQ(r.collisionHeight, 0);
    EXPECT_EQ(r.eyelidOffset1[2], 0);
    EXPECT_EQ(r.eyeTraceLimits2[3], 0);
    EXPECT_EQ(r.offsetAngleB, 0);
    // The last four bytes read as the word 0x00FF0000.
    EXPECT_EQ(r.valueTenths, 0);
    EXPECT_EQ(r.attributes, 0);
    // This byte is unsigned: its none value reads as 255 and would not compare equal to -1.
    EXPECT_EQ(r.modelByte, 0xFF);
    EXPECT_EQ(r.blinkBits, 0);
    EXPECT_FALSE(r.HasEyelidJoints());
    EXPECT_FALSE(r.HasEyeTraceJoints());
    EXPECT_FALSE(r.HasOffsetVector());
}

// The none value differs by record: -1 for a signed id, 0xFFFF for an unsigned one, and plain 0
// for the combat data. Array elements past the first are checked as well, so that a reset covering
// only the start of an array is noticed.
TEST(RecordDefaultsTest, TableRecordsStartFromTheirReset) {
    DirtyRecord<CActionSkillBonusFixData> bonus;
    EXPECT_EQ(bonus.record->id, -1);
    EXPECT_EQ(bonus.record->skillId, 0xFFFF);
    EXPECT_EQ(bonus.record->keys[0], 0xFFFF);
    EXPECT_EQ(bonus.record->keys[1], 0xFFFF);
    EXPECT_EQ(bonus.record->values[0], 0);
    EXPECT_EQ(bonus.record->values[1], 0);
    DirtyRecord<CAccessoryFixData> accessory;
    EXPECT_EQ(accessory.record->id, 0xFFFF);
    EXPECT_EQ(accessory.record->bonusType, -1);
    EXPECT_EQ(accessory.record->purchasePrice, 0);
    DirtyRecord<CAccessoryBonusFixData> accessoryBonus;
    EXPECT_EQ(accessoryBonus.record->id, 0xFFFF);
    EXPECT_EQ(accessoryBonus.record->tierWeights[4], 0);
    DirtyRecord<CAlgoCombatData> combat;
    EXPECT_EQ(combat.record->id, 0);
    EXPECT_EQ(combat.record->groups[6].restTime, 0);
    DirtyRecord<CWeaponCollisionData::Box> box;
    EXPECT_EQ(box.record->end[2], 0);
    DirtyRecord<CWeaponCollisionData::Group> group;
    EXPECT_EQ(group.record->words[3], 0);
    DirtyRecord<CWeaponCollisionData::Segment> segment;
    EXPECT_EQ(segment.record->box, 0);
}

} // namespace
