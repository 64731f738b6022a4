// The stored attack record: the layout table's places, reading every field back from
// bytes the fixture writer puts at their places, signs, and short records.
#include "game/action/AttackRecordLayout.h"
#include "tools/fixtures/AttackRecordWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// Each byte of a record-sized array remembers the field that claimed it, so a second claim shows
// up as an overlap with both names. Bytes that no field claims are not reported, so gaps in the
// table pass. The pinned offsets are checked separately, since a table could be free of overlaps
// and still have its fields shifted.
TEST(AttackRecordLayoutTest, FieldsStayInsideTheRecordWithoutOverlapAndAtThePinnedPlaces) {
    std::uint32_t count = 0;
    const SAttackRecordField* fields = GetAttackRecordFields(&count);
    ASSERT_GT(count, 80u);
    std::string owner[kAttackRecordBytes];
    for (std::uint32_t i = 0; i < count; ++i) {
        const SAttackRecordField& f = fields[i];
        // One past the field's last byte; an array field takes width times count. flagsA at 0 may
        // fill at most 8 bytes, because launchJoint begins at 8.
        const std::uint32_t end = f.offset + static_cast<std::uint32_t>(f.width) * f.count;
        // This has to stop the test rather than just record a failure: the loop below indexes
        // owner up to end, and a larger end would write past the array.
        ASSERT_LE(end, kAttackRecordBytes) << f.name;
        for (std::uint32_t b = f.offset; b < end; ++b) {
            EXPECT_TRUE(owner[b].empty()) << f.name << " overlaps " << owner[b] << " at " << b;
            owner[b] = f.name;
        }
    }
    // The places other readers pin, by byte.
    const std::map<std::string, std::uint32_t> pinned = {
        {"flagsA", 0},          {"launchJoint", 8},     {"rehitInterval", 9},   {"lifeLength", 10},
        {"attachSource", 17},   {"searchHalfAngle", 42}, {"reflectMode", 43},   {"shotCount", 58},
        {"ownerLinkMode", 87},  {"flagsB", 96},         {"shapeKind", 104},     {"weaponPart", 110},
        {"groundOffset", 116},  {"objectGroup", 122},   {"lifeSuccessor", 124}, {"successorGenerations", 132},
        {"objectKind", 142},    {"conditionId", 170},   {"effectSizeTenths", 180}, {"reflectSuccessor", 185}};
    // The lookup goes by name, so the table's order is free, but renaming a pinned field fails the
    // found check even when its offset is unchanged.
    for (const auto& [name, offset] : pinned) {
        bool found = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (name == fields[i].name) {
                found = true;
                EXPECT_EQ(fields[i].offset, offset) << name;
            }
        }
        EXPECT_TRUE(found) << name;
    }
}

// A round trip: the view is written to bytes, read into a fresh view and written again. The single
// checks name the field that went wrong, while the closing byte comparison also covers fields
// without a check of their own, such as turnRate.
TEST(AttackRecordLayoutTest, EveryFieldReadsBackWithItsSign) {
    SAttackRecordView r;
    // All eight bytes differ and the top bit is set, so swapped bytes or a lost upper half cannot
    // read back equal.
    r.flagsA = 0x8123456789ABCDEFull;
    r.flagsB = 0xF0E0D0C0u;
    r.rehitInterval = 3;
    r.lifeLength = 600;
    r.damageValueB = 7;
    r.valueC = -300;
    r.valueA = 200;
    r.valueB = -5;
    r.valueF = -1234;
    r.valueD = 9;
    r.valueE = -9;
    r.maxHits = -1;
    r.tickPeriod = 12;
    r.maxContactTime = 500;
    r.minHitDistance = 4;
    r.startSound = {3, 0x0102};
    r.hitSound = {4, 0x0005};
    r.groundSuccessor = 2;
    // Above 32767 on purpose: taken as a signed 16-bit number it would come back as -25536.
    r.damageValueA = 40000;
    r.ownerLinkMode = 2;
    r.reactionValue = 33;
    r.damageValueC = 44;
    r.companion = 5;
    r.size = 150;
    r.height = 250;
    r.shapeKind = 4;
    r.launchSpeed = 20;
    r.spin[0] = -10;
    r.spin[1] = 10;
    r.spin[2] = 1;
    r.growthPercent = 50;
    r.tetherDistance = -700;
    r.groundOffset = -3;
    r.launchAngles[0] = -18;
    r.launchAngles[2] = 36;
    r.scalePercent = 80;
    r.ownerNotice = 0;
    r.lifeSuccessor = 300;
    r.gravityScale = 36;
    r.depth = 77;
    r.aimOffset[1] = -2;
    r.hitSuccessor = 1;
    r.turnRate = 6;
    r.directorWindow[0] = 10;
    r.directorWindow[1] = 20;
    r.conditionId = 150;
    r.shakeType = 2;
    r.skillBonusA = 63;
    r.reactionSuccessorA = 3;
    r.reactionCodeA = 7;
    r.shakeMode = 3;
    r.tickSuccessor = 4;
    r.reactionCodeB = 8;
    r.reactionSuccessorB = 6;
    r.skillBonusB = -1;
    r.objectKind = 200;
    r.weaponPart = 2;
    r.successorGenerations = 9;
    r.reflectSuccessor = -2;
    r.launchOffset[2] = -60;
    r.offset[0] = 11;
    r.collisionClass = 0x01020304u;
    const fixtures::Bytes bytes = fixtures::AttackRecordBytes(r);
    // The fixed indexes below, up to 170, are only valid once the full size is established.
    ASSERT_EQ(bytes.size(), kAttackRecordBytes);
    // A few places worked out by hand: lifeLength 600 = 0x258 at 10, maxHits -1 at 25,
    // lifeSuccessor 300 = 0x12C at 124, conditionId 150 at 170.
    EXPECT_EQ(bytes[10], 0x58);
    // The low byte comes first: 0x258 is stored as 0x58, then 0x02.
    EXPECT_EQ(bytes[11], 0x02);
    EXPECT_EQ(bytes[25], 0xFF);
    EXPECT_EQ(bytes[124], 0x2C);
    EXPECT_EQ(bytes[125], 0x01);
    EXPECT_EQ(bytes[170], 150);

    SAttackRecordView back;
    ReadAttackRecord(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &back);
    EXPECT_EQ(back.flagsA, r.flagsA);
    EXPECT_EQ(back.flagsB, r.flagsB);
    EXPECT_EQ(back.valueC, -300);
    EXPECT_EQ(back.valueB, -5);
    EXPECT_EQ(back.valueF, -1234);
    EXPECT_EQ(back.valueE, -9);
    EXPECT_EQ(back.maxHits, -1);
    EXPECT_EQ(back.damageValueA, 40000);
    EXPECT_EQ(back.startSound.index, 0x0102);
    EXPECT_EQ(back.spin[0], -10);
    EXPECT_EQ(back.tetherDistance, -700);
    EXPECT_EQ(back.groundOffset, -3);
    EXPECT_EQ(back.launchAngles[0], -18);
    EXPECT_EQ(back.launchAngles[2], 36);
    EXPECT_EQ(back.aimOffset[1], -2);
    EXPECT_EQ(back.lifeSuccessor, 300);
    EXPECT_EQ(back.skillBonusB, -1);
    EXPECT_EQ(back.reflectSuccessor, -2);
    EXPECT_EQ(back.launchOffset[2], -60);
    EXPECT_EQ(back.collisionClass, 0x01020304u);
    // Every field the writer puts: the bytes of the view read back equal the record.
    EXPECT_EQ(fixtures::AttackRecordBytes(back), bytes);
}

// The buffer stays full length and only the size passed in shrinks, so the values 3 and 5 really
// lie behind the limit and a read past it would be noticed.
TEST(AttackRecordLayoutTest, AShortRecordKeepsTheFieldsItDoesNotHoldAtTheirNoneValues) {
    SAttackRecordView r;
    r.lifeLength = 90;
    r.maxHits = 2;
    r.flagsB = 1;
    r.lifeSuccessor = 3;
    r.conditionId = 5;
    const fixtures::Bytes bytes = fixtures::AttackRecordBytes(r);
    SAttackRecordView back;
    ReadAttackRecord(bytes.data(), 100, &back);
    EXPECT_EQ(back.lifeLength, 90);
    EXPECT_EQ(back.maxHits, 2);
    // flagsB fills bytes 96 to 99 and so ends exactly at the limit of 100: a field that just fits
    // is still read.
    EXPECT_EQ(back.flagsB, 1u);
    EXPECT_EQ(back.lifeSuccessor, -1);
    EXPECT_EQ(back.conditionId, 0xFFFF);
    // A field cut by the end is not read at all.
    ReadAttackRecord(bytes.data(), 11, &back);
    // lifeLength needs bytes 10 and 11, but only byte 10 is inside. Reading that half would give
    // 90 again, as 90 fits in the low byte. The view is also reused from the read above, so 0 here
    // and -1 below show that old values are reset.
    EXPECT_EQ(back.lifeLength, 0);
    EXPECT_EQ(back.maxHits, -1);
    // A null record with a nonzero size must yield the defaults instead of being dereferenced.
    ReadAttackRecord(nullptr, 192, &back);
    EXPECT_EQ(back.groundSuccessor, -1);
    EXPECT_EQ(back.scalePercent, 100);
}

} // namespace
