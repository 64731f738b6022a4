#pragma once
// The fields of an attack parameter record by their names in the record: what the attack
// object, the unit queries, the spawns and the searches read. The stored record is
// 192 bytes; AttackRecordLayout.h reads it into this view.
#include <cstdint>

// A sound reference as stored: category word and index word (its low byte the index).
struct SAttackSoundRef {
    std::uint16_t category = 0xFFFF;
    std::uint16_t index = 0xFFFF;
};

struct SAttackRecordView {
    std::uint64_t flagsA = 0;
    std::uint32_t flagsB = 0;

    // --- what the attack object's action reads ---
    // Frames before a unit already hit may be hit again; 0 never again.
    std::uint8_t rehitInterval = 0;
    std::uint8_t damageValueB = 0;
    std::int16_t valueC = 0;
    std::uint8_t valueA = 0;
    std::int8_t valueB = 0;
    std::int16_t valueF = 0;
    std::uint8_t valueD = 0;
    std::int8_t valueE = 0;
    // Negative: no limit.
    std::int8_t maxHits = -1;
    std::uint8_t tickPeriod = 0;
    std::uint16_t maxContactTime = 0xFFFF;
    // x 50 on the ground plane.
    std::uint8_t minHitDistance = 0;
    SAttackSoundRef startSound;
    SAttackSoundRef hitSound;
    std::int8_t groundSuccessor = -1;
    std::uint16_t damageValueA = 0;
    // Byte 87: 1 or 2 cancel creation for an owner under condition 5; 2 or 3 (with flagsB
    // bit 28) keep the owner out of the unit set; 0 lets a counter-attack answer it.
    std::uint8_t ownerLinkMode = 0;
    // Byte 86: a carried shape's hit scale in tenths.
    std::uint8_t hitScaleTenths = 0;
    std::uint8_t reactionValue = 0;
    std::uint8_t damageValueC = 0;
    std::int8_t companion = -1;
    // Degrees per frame about x, y, z.
    std::int8_t spin[3] = {0, 0, 0};
    std::uint8_t growthPercent = 0;
    // 0: no limit.
    std::int16_t tetherDistance = 0;
    // x 5 degrees about x, y, z.
    std::int8_t launchAngles[3] = {0, 0, 0};
    std::uint8_t scalePercent = 100;
    std::int8_t ownerNotice = -1;
    std::int16_t lifeSuccessor = -1;
    // In 1/36 of the common gravity.
    std::uint8_t gravityScale = 0;
    // x 50: right, up, front of the homing target.
    std::int8_t aimOffset[3] = {0, 0, 0};
    std::int16_t hitSuccessor = -1;
    // Degrees per frame.
    std::uint8_t turnRate = 0;
    std::uint16_t directorWindow[2] = {0xFFFF, 0};
    std::int8_t shakeType = -1;
    // Ids below 64 name action skill bonus records.
    std::int8_t skillBonusA = -1;
    std::int8_t reactionSuccessorA = -1;
    std::int8_t reactionCodeA = -1;
    std::uint8_t shakeMode = 0;
    std::int8_t tickSuccessor = -1;
    std::int8_t reactionCodeB = -1;
    std::int8_t reactionSuccessorB = -1;
    std::int8_t skillBonusB = -1;

    // --- what the node's attack entry and the special actions read ---
    // The entry's end in tenths of a frame (0xFFFF a single instant), its repeat
    // interval in frames, its group and de-duplication group (negative none), a shot's
    // pitch in degrees and the attack-object group.
    std::uint16_t entryEnd = 0xFFFF;
    std::uint8_t repeatInterval = 0;
    std::int8_t group = -1;
    std::int8_t dedupGroup = -1;
    std::int16_t shotPitch = 0;
    std::uint8_t objectGroup = 0;

    std::uint8_t shapeKind = 0;
    std::uint16_t size = 0;
    std::uint16_t height = 0;
    std::uint16_t depth = 0;
    // A signed byte in the record: 255 (-1) is none.
    std::uint8_t objectKind = 255;
    std::uint32_t collisionClass = 0;
    std::uint32_t secondClassWord = 0;
    // Search bytes: 42 half angle (x 15 degrees), 44 count, 46 and 47 distances (x 50),
    // 176 inner half angle (degrees), 177 inner distance (x 100).
    std::uint8_t searchHalfAngle = 0;
    std::uint8_t searchCount = 0;
    std::uint8_t searchMinDistance = 0;
    std::uint8_t searchMaxDistance = 0;
    std::uint8_t searchInnerHalfAngle = 0;
    std::uint8_t searchInnerDistance = 0;
    std::uint8_t launchSpeed = 0;

    // What the spawns read besides.
    std::int8_t launchJoint = -1;
    std::uint16_t lifeLength = 0;
    // -1 none; else the attach-point set giving one shot per point.
    std::int8_t attachSource = -1;
    std::uint8_t reflectMode = 0;
    // Below 2: one shot.
    std::uint8_t shotCount = 0;
    std::int16_t launchOffset[3] = {0, 0, 0};
    // 0..3 the spawner's weapon part shown by the shot; above 3 none.
    std::uint16_t weaponPart = 0xFFFF;
    // x 5 above the ground for ground-following spawns.
    std::int8_t groundOffset = 0;
    // 0 means 60.
    std::uint8_t successorGenerations = 0;
    // Below 200: a condition id.
    std::uint16_t conditionId = 0xFFFF;
    std::int8_t reflectSuccessor = -1;
    // Placement offset and the launch-direction rules, in whole degrees.
    std::int16_t offset[3] = {0, 0, 0};
    std::int16_t spreadDegrees = 0;
    std::int16_t tiltDegrees = 0;
    std::int16_t turnDegrees = 0;
    std::int16_t yawOffsetDegrees = 0;
    std::int16_t pitchOffsetDegrees = 0;
    // Byte 19, the value stage gimmicks read, and byte 71, whose bits 0 and 1 they take.
    std::uint8_t gimmickValue = 0;
    std::uint8_t gimmickBits = 0;
    // The skill a spell record names (250 or more: none).
    std::int16_t skillId = -1;
    // The two main effects a projectile shows (category at 175 and 181, number at 126
    // and 182; a negative number is none), their scale (byte 117) and the size (byte
    // 180), both in tenths.
    std::uint8_t mainEffectCategory[2] = {0, 0};
    std::int16_t mainEffectNumber[2] = {-1, -1};
    std::uint8_t effectScaleTenths = 0;
    std::uint8_t effectSizeTenths = 0;

    // The stored bytes as read (zero past a short record), for the hit's readers, which
    // take the record by byte offset.
    static constexpr std::uint32_t kStoredBytes = 192;
    std::uint8_t bytes[kStoredBytes] = {};
};

// Attack lists are arrays of records; a null entry is no record.
using AttackRecordList = const SAttackRecordView* const*;

// Every list of attack records holds this many entries (a motion cartridge's event
// records, null past its count). Records name others by signed 16-bit index, so an index
// beyond the list names nothing rather than memory behind it.
inline constexpr std::int32_t kAttackRecordListEntries = 191;

inline const SAttackRecordView* AttackRecordAt(AttackRecordList list, std::int32_t index) {
    return list != nullptr && index >= 0 && index < kAttackRecordListEntries ? list[index] : nullptr;
}

// The actor kind (47..73) an attack record is spawned as.
std::int32_t SelectAttackObjectKind(const SAttackRecordView& record);
// objectKind in 34..38, second class word 0 and the third value of that class's
// parameter block negative.
bool IsCrowdParameterNegative(const SAttackRecordView& record);
bool IsAttackObjectHitting(const SAttackRecordView& record);
// Flag bit 11 or 12 set and bit 14 clear.
bool IsParameterFlagSet(const SAttackRecordView& record);
// The object kind (byte 142) is set and lies in first..last; the actions test the
// bands 11..15, 19..28, 29..33, 34..38, 40..42, 43..45 and 46..50.
bool IsKindInBand(const SAttackRecordView& record, std::int32_t first, std::int32_t last);
// Byte 132 in frames; 0 means 60.
std::int32_t GetLifetimeFrames(const SAttackRecordView& record);
