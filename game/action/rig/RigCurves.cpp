/*
 * Samples a keyed curve at one time or at an array of times. A linear scan finds the key that ends
 * the segment, the segment type picks the blend, and the result is clamped to the curve's range
 * before it is written.
 */
#include "game/action/rig/RigCurves.h"

#include "engine/core/DebugLog.h"

namespace {

float ClampToCurve(const RtRigCurve& curve, float v) {
    // The maximum is tested first, so it wins if the range is inverted. A NaN passes both tests
    // unchanged.
    if (v >= curve.maximum) return curve.maximum;
    if (v <= curve.minimum) return curve.minimum;
    return v;
}

} // namespace

bool RtRigEvaluateCurve(const RtRigCurve* curve, float* out, float time) {
    const std::int32_t count = curve->keyCount;
    if (count <= 0) {
        *out = ClampToCurve(*curve, curve->defaultValue);
        return true;
    }
    const RtRigCurveKey* keys = curve->Keys();
    // The negated comparison sends a NaN time past the last key, so it takes the end path and not
    // a segment.
    std::int32_t i = 0;
    while (i < count && !(keys[i].time >= time)) ++i;
    if (i == 0 || i == count) {
        if (curve->extrapolation != 1) {
            fzgl::DebugPrintf("Unsupported Extrapolation type %d", static_cast<int>(curve->extrapolation));
            return false;
        }
        *out = ClampToCurve(*curve, keys[i == 0 ? 0 : count - 1].value);
        return true;
    }
    const RtRigCurveKey& k0 = keys[i - 1];
    const RtRigCurveKey& k1 = keys[i];
    const std::uint32_t type = k1.segmentType != 0 ? k1.segmentType : k0.segmentType;
    float u = (time - k0.time) / (k1.time - k0.time);
    if (!(u >= 0.0f)) u = 0.0f;
    if (u > 1.0f) u = 1.0f;
    const float y0 = k0.value, y1 = k1.value;
    float v;
    switch (type) {
    // At exactly k1's time a step still gives k0's value.
    case 1: v = y0; break;
    case 2: v = (1.0f - u) * y0 + u * y1; break;
    // Handle offsets are relative to their own key: values 0 and 1 with zero offsets give 0.15625
    // at u = 0.25.
    case 3: {
        const float r = 1.0f - u;
        v = r * r * r * y0 + 3.0f * u * r * r * (y0 + k0.outOffset) + 3.0f * u * u * r * (y1 + k1.inOffset) +
            u * u * u * y1;
        break;
    }
    default:
        fzgl::DebugPrintf("Unsupported Segment type %d", static_cast<int>(type));
        return false;
    }
    *out = ClampToCurve(*curve, v);
    return true;
}

void RtRigEvaluateCurveArray(std::int32_t n, RtRigArrayView out, RtRigArrayView time, const RtRigCurve* curve) {
    for (std::int32_t i = 0; i < n; ++i) (void)RtRigEvaluateCurve(curve, &out.F(i), time.F(i));
}
