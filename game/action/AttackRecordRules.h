#pragma once
// Rules on attack record fields shared by the attack object, the spawns and the army
// record. They take the fields they read, so callers pass what their record holds.
#include <cstdint>

struct Matrix44;
struct Vector4;

// Shape kinds 0, 6, 7 need a radius; 1 and 4 radius and height; 2 radius, height and
// depth; 3 and 5 need nothing; kinds above 7 are invalid.
bool IsAttackShapeValid(std::uint8_t shapeKind, std::uint16_t radius, std::uint16_t height, std::uint16_t depth);
// The collision shape type of a body-part entry kind (0 for unknown kinds).
std::int32_t GetPartShapeType(std::int32_t kind);
// Whether a motion node's type byte belongs to the group the army record asks about.
bool IsNodeTypeGroupA(std::uint8_t nodeType);

// A start or hit sound reference: neither word is 65535 and the category word with
// the index byte (the low byte of the second word) names an existing sound id.
bool IsAttackSoundValid(std::uint16_t categoryWord, std::uint16_t indexWord);

// The record's three 16-bit offsets added to a placement. The matrix form does nothing
// with bit 33 of flagsA set or shape kind 7; with bit 28 set it moves along the
// matrix's own axes, otherwise along the axes turned by yaw.
void ApplyAttackOffsetToMatrix(std::uint64_t flagsA, std::uint8_t shapeKind, const std::int16_t* offset,
                               Matrix44* matrix, float yaw);
void ApplyAttackOffsetToPosition(const std::int16_t* offset, Vector4* position, float yaw);
