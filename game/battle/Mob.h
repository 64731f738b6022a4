#pragma once
// A crowd record of the battle world: its joints, its crowd unit type, its centre and
// facing, its state and its unit key.
#include "engine/math/MathTypes.h"
#include "game/data/UnitKey.h"

#include <cstdint>

class CMob {
public:
    static constexpr std::uint32_t kMaxJoints = 256;

    std::int32_t jointCount = 0;
    std::int32_t crowdTypeId = -1;
    Vector4 joints[kMaxJoints] = {};
    Vector4 center = {0.0f, 0.0f, 0.0f, 1.0f};
    float direction = 0.0f;
    std::uint8_t state = 0;
    CUnitKey unitKey;
};
