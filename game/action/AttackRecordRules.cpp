/*
 * Tests whether an attack's shape and sound fields are usable, maps two small codes through fixed
 * switches, and adds the placement offset to a matrix or a position. The functions keep no state
 * and work on plain field values. Both placement functions share one yaw turn, so the same offset
 * and yaw move a matrix and a position alike unless the matrix's flags or shape kind choose
 * otherwise.
 */
#include "game/action/AttackRecordRules.h"

#include "engine/math/Math.h"
#include "sound/SoundId.h"

namespace {

constexpr std::uint32_t kAttackSoundIdLimit = 78592;

// Turns the offset about y and leaves its height alone: at a quarter turn (s = 1, c = 0), {0, 5,
// 10} becomes {10, 5, 0}.
Vector4 AttackOffsetTurned(const std::int16_t* offset, float yaw) {
    float s, c;
    SinCos(yaw, &s, &c);
    const float x = offset[0], y = offset[1], z = offset[2];
    return Vector4{x * c + z * s, y, z * c - x * s, 0.0f};
}

}  // namespace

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

bool IsAttackSoundValid(std::uint16_t categoryWord, std::uint16_t indexWord) {
    // Both words are tested whole before the mask, since an index of 0xFFFF would otherwise pass
    // as index 255. After that the high byte is ignored: 0x0105 means index 5.
    if (categoryWord == 0xFFFF || indexWord == 0xFFFF) return false;
    const std::uint32_t id = SoundIdFromCategory(SoundCategoryIndex{categoryWord, indexWord & 0xFFu});
    return static_cast<std::int32_t>(id) >= 0 && id < kAttackSoundIdLimit;
}

void ApplyAttackOffsetToMatrix(std::uint64_t flagsA, std::uint8_t shapeKind, const std::int16_t* offset,
                               Matrix44* matrix, float yaw) {
    if (((flagsA >> 33) & 1u) != 0 || shapeKind == 7) return;
    Vector4& translation = matrix->Row(3);
    if (((flagsA >> 28) & 1u) != 0) {
        // Rows 0 to 2 serve as the axes, so any scale in them also scales the offset, and yaw
        // plays no part here.
        const float x = offset[0], y = offset[1], z = offset[2];
        const Vector4 r0 = matrix->Row(0), r1 = matrix->Row(1), r2 = matrix->Row(2);
        translation = Vector4{translation.x + x * r0.x + y * r1.x + z * r2.x,
                              translation.y + x * r0.y + y * r1.y + z * r2.y,
                              translation.z + x * r0.z + y * r1.z + z * r2.z,
                              translation.w + x * r0.w + y * r1.w + z * r2.w};
        return;
    }
    const Vector4 d = AttackOffsetTurned(offset, yaw);
    translation = Vector4{translation.x + d.x, translation.y + d.y, translation.z + d.z, translation.w};
}

void ApplyAttackOffsetToPosition(const std::int16_t* offset, Vector4* position, float yaw) {
    const Vector4 d = AttackOffsetTurned(offset, yaw);
    *position = Vector4{position->x + d.x, position->y + d.y, position->z + d.z, position->w};
}
