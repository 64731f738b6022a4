/*
 * Applies one arithmetic, trigonometric, rounding or comparison step to each element of a float
 * array. The kernels hold no state and work element by element, reading the inputs of an element
 * before writing its result, so a float output may be the same view as an input. Kernels with a
 * type argument check it before the loop, which is why a bad type changes nothing.
 */
#include "game/action/rig/RigFloatKernels.h"

#include "engine/core/DebugLog.h"
#include "engine/math/MathScalar.h"

#include <cmath>

namespace {

using rtrig::NearZero;

// Keeps rounding such as 1.0000001 from turning an arcsine or arccosine into NaN. A NaN input
// still passes through.
float ClampCosine(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

void RtRigFloatOp(std::int32_t n, RtRigArrayView out, RtRigArrayView a, RtRigArrayView b, std::int32_t type) {
    if (type < 0 || type > 3) {
        fzgl::DebugPrintf("Unsupported Op Type %d", static_cast<int>(type));
        return;
    }
    // The bound is n, not the views' counts, so each view must hold at least n elements.
    for (std::int32_t i = 0; i < n; ++i) {
        const float x = a.F(i), y = b.F(i);
        switch (type) {
        case 0: out.F(i) = x + y; break;
        case 1: out.F(i) = x - y; break;
        case 2: out.F(i) = x * y; break;
        default: out.F(i) = NearZero(y) ? 0.0f : x / y; break;
        }
    }
}

void RtRigFloatScalarOp(std::int32_t n, RtRigArrayView out, RtRigArrayView a, float s, std::int32_t type) {
    if (type < 0 || type > 5) {
        fzgl::DebugPrintf("Unsupported Op Type %d", static_cast<int>(type));
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const float x = a.F(i);
        switch (type) {
        case 0: out.F(i) = x + s; break;
        case 1: out.F(i) = x - s; break;
        case 2: out.F(i) = x * s; break;
        case 3: out.F(i) = NearZero(s) ? 0.0f : x / s; break;
        case 4: out.F(i) = s - x; break;
        default: out.F(i) = NearZero(x) ? 0.0f : s / x; break;
        }
    }
}

void RtRigTrigOp(std::int32_t n, RtRigArrayView out, RtRigArrayView a, std::int32_t type, float k, float m) {
    if (type < 0 || type > 5) {
        fzgl::DebugPrintf("Unsupported Trig function Type %d", static_cast<int>(type));
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        // m scales the input before the function and k scales the result, so a degree-to-radian
        // factor can go in either, depending on the direction.
        const float x = m * a.F(i);
        float f;
        switch (type) {
        case 0: f = SinApprox(x); break;
        case 1: f = CosApprox(x); break;
        case 2: f = std::tan(x); break;
        case 3: f = std::asin(ClampCosine(x)); break;
        case 4: f = std::acos(ClampCosine(x)); break;
        // The clamp applies here too, so the arctangent stays within pi/4 of zero before k is
        // applied.
        default: f = std::atan(ClampCosine(x)); break;
        }
        out.F(i) = k * f;
    }
}

void RtRigRoundOp(std::int32_t n, RtRigArrayView outInts, RtRigArrayView outFloats, RtRigArrayView a,
                  std::int32_t type) {
    if (type < 0 || type > 2) {
        fzgl::DebugPrintf("Unsupported Round type");
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const float x = a.F(i);
        // Type 2 sends halves upwards, not away from zero: 2.5 gives 3 and -2.5 gives -2.
        const float r = type == 0 ? std::ceil(x) : (type == 1 ? std::floor(x) : std::floor(x + 0.5f));
        outFloats.F(i) = r;
        // Truncation of a value outside the i32 range is undefined; such values saturate.
        outInts.I(i) = FloatToInt32Clamped(r);
    }
}

void RtRigIntToFloat(RtRigArrayView out, RtRigArrayView ints) {
    // ints must hold at least out.count elements.
    for (std::int32_t i = 0; i < out.count; ++i) out.F(i) = static_cast<float>(ints.I(i));
}

void RtRigClamp(std::int32_t n, RtRigArrayView out, RtRigArrayView a, float lo, float hi) {
    for (std::int32_t i = 0; i < n; ++i) {
        const float x = a.F(i);
        // The upper bound is tested first, so hi wins if lo is greater than hi. A NaN fails both
        // tests and is written as it is.
        out.F(i) = x >= hi ? hi : (lo >= x ? lo : x);
    }
}

void RtRigPow(std::int32_t n, RtRigArrayView out, RtRigArrayView a, float e) {
    // A negative base with a fractional exponent gives NaN.
    for (std::int32_t i = 0; i < n; ++i) out.F(i) = std::pow(a.F(i), e);
}

void RtRigAbs(std::int32_t n, RtRigArrayView out, RtRigArrayView a) {
    for (std::int32_t i = 0; i < n; ++i) out.F(i) = std::fabs(a.F(i));
}

void RtRigLessThan(RtRigArrayView out, RtRigArrayView a, float s) {
    // Equal values and NaN give 0. The mask must have room for a.count entries.
    for (std::int32_t i = 0; i < a.count; ++i) out.Mask(i) = s > a.F(i) ? 1 : 0;
}

void RtRigGreaterThan(RtRigArrayView out, RtRigArrayView a, float s) {
    for (std::int32_t i = 0; i < a.count; ++i) out.Mask(i) = a.F(i) > s ? 1 : 0;
}

void RtRigEqualWithin(RtRigArrayView out, RtRigArrayView a, float s, float e) {
    for (std::int32_t i = 0; i < a.count; ++i) {
        const float x = a.F(i);
        // Both ends are included: s = 1 and e = 0.25 accept 0.75 to 1.25. A negative e accepts
        // nothing.
        out.Mask(i) = (s - e <= x && x <= s + e) ? 1 : 0;
    }
}
