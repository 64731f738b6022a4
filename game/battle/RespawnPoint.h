#pragma once
// A place the party may come back at: a stage anchor of the field, usable while its
// area is held by the player's side.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SRespawnPoint {
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 0.0f;
    std::uint32_t area = 160;
    std::uint8_t enabled = 0;

    void Reset() { *this = SRespawnPoint{}; }
};
