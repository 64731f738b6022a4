#pragma once
// The field's stone markers: points a unit may be warped to (the battle world holds 32).
// Until the stage's area-group table places them every record stays empty.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct CStoneMarker {
    static constexpr std::uint32_t kCount = 32;

    void Reset() { *this = CStoneMarker{}; }
    // Index 0..31 at a ground point facing its yaw; false for another index.
    bool Place(std::int32_t markerIndex, const Vector4& at, float yaw, std::uint32_t areaIndex) {
        if (markerIndex < 0 || markerIndex >= static_cast<std::int32_t>(kCount)) return false;
        index = markerIndex;
        position = at;
        position.w = 1.0f;
        angle = yaw;
        area = areaIndex;
        state = 1;
        return true;
    }
    bool IsPlaced() const { return index >= 0 && index < static_cast<std::int32_t>(kCount); }

    std::int32_t index = -1;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 0.0f;
    std::uint32_t area = 160;
    // 0 off, 1 available, 2 activated.
    std::uint32_t state = 0;
};
