#pragma once
// The fields of an attack parameter record that the unit queries, the spawns and the
// searches read, by their names in the record. The attack object keeps its whole
// record; these readers take this view of it.
#include <cstdint>

struct SAttackRecordView {
    std::uint64_t flagsA = 0;
    std::uint32_t flagsB = 0;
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
    // Byte 87: 0 lets a counter-attack answer it.
    std::uint8_t counterByte = 0;
    // The skill a spell record names (250 or more: none).
    std::int16_t skillId = -1;
    // The two main effects a projectile shows (category at 175 and 181, number at 126
    // and 182; a negative number is none), their scale (byte 117) and the size (byte
    // 180), both in tenths.
    std::uint8_t mainEffectCategory[2] = {0, 0};
    std::int16_t mainEffectNumber[2] = {-1, -1};
    std::uint8_t effectScaleTenths = 0;
    std::uint8_t effectSizeTenths = 0;
};

// Attack lists are arrays of records; a null entry is no record.
using AttackRecordList = const SAttackRecordView* const*;

// The actor kind (47..73) an attack record is spawned as.
std::int32_t SelectAttackObjectKind(const SAttackRecordView& record);
// objectKind in 34..38, second class word 0 and the third value of that class's
// parameter block negative.
bool IsCrowdParameterNegative(const SAttackRecordView& record);
bool IsAttackObjectHitting(const SAttackRecordView& record);
