#pragma once
// Animation curves of the rig: a 24-byte header, then the keys in increasing time. A
// segment is named by the key that ends it; its value is stepped, linear or a cubic
// Bezier in value alone (the handles' times are not used).
#include "game/action/rig/RigTypes.h"

#include <cstdint>

struct RtRigCurveKey {
    std::uint32_t reserved0;
    float time;
    // 1 step, 2 linear, 3 cubic Bezier; 0 takes the previous key's type.
    std::uint32_t segmentType;
    float value;
    std::uint32_t reserved1;
    float outOffset;
    std::uint32_t reserved2[2];
    float inOffset;
    std::uint32_t reserved3;
};
static_assert(sizeof(RtRigCurveKey) == 40);

struct RtRigCurve {
    // Only 1 (hold the end key's value) is supported.
    std::uint32_t extrapolation;
    float defaultValue;
    float minimum;
    float maximum;
    std::uint32_t reserved;
    std::int32_t keyCount;

    const RtRigCurveKey* Keys() const { return reinterpret_cast<const RtRigCurveKey*>(this + 1); }
};
static_assert(sizeof(RtRigCurve) == 24);

// False, after a debug line, for an unsupported extrapolation or segment type; *out is
// then left as it was.
bool RtRigEvaluateCurve(const RtRigCurve* curve, float* out, float time);
// out[i] = the curve at time[i]; an element that fails keeps its value.
void RtRigEvaluateCurveArray(std::int32_t n, RtRigArrayView out, RtRigArrayView time, const RtRigCurve* curve);
