#pragma once
// Shape and node-type rules shared by the attack object, the spawns and the army
// record. They take the record fields they read, so callers pass what their record
// holds.
#include <cstdint>

// Shape kinds 0, 6, 7 need a radius; 1 and 4 radius and height; 2 radius, height and
// depth; 3 and 5 need nothing; kinds above 7 are invalid.
bool IsAttackShapeValid(std::uint8_t shapeKind, std::uint16_t radius, std::uint16_t height, std::uint16_t depth);
// The collision shape type of a body-part entry kind (0 for unknown kinds).
std::int32_t GetPartShapeType(std::int32_t kind);
// Whether a motion node's type byte belongs to the group the army record asks about.
bool IsNodeTypeGroupA(std::uint8_t nodeType);
