/*
 * Stateless switches over shape, part and node codes, where an unlisted code falls to false or 0.
 */
#include "game/action/AttackShapeRules.h"

// Only the dimensions a kind needs are tested: radius 10 with height 0 passes for kind 0 but fails
// for kind 1.
bool IsAttackShapeValid(std::uint8_t shapeKind, std::uint16_t radius, std::uint16_t height, std::uint16_t depth) {
    switch (shapeKind) {
    case 0:
    case 6:
    case 7: return radius != 0;
    case 1:
    case 4: return radius != 0 && height != 0;
    case 2: return radius != 0 && height != 0 && depth != 0;
    case 3:
    case 5: return true;
    default: return false;
    }
}

std::int32_t GetPartShapeType(std::int32_t kind) {
    switch (kind) {
    case 0: return 1;
    case 1:
    case 3:
    case 4: return 3;
    case 2: return 4;
    default: return 0;
    }
}

bool IsNodeTypeGroupA(std::uint8_t nodeType) {
    switch (nodeType) {
    case 3: case 4: case 6: case 7: case 17: case 18: case 20: case 29: case 43: case 45: return true;
    default: return false;
    }
}
