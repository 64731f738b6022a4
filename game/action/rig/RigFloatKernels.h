#pragma once
// The rig's float-array kernels over views. Types outside a table write a debug line and
// leave the output alone.
#include "game/action/rig/RigTypes.h"

// 0 a + b, 1 a - b, 2 a b, 3 a / b (0 for a divisor near zero).
void RtRigFloatOp(std::int32_t n, RtRigArrayView out, RtRigArrayView a, RtRigArrayView b, std::int32_t type);
// 0 a + s, 1 a - s, 2 a s, 3 a / s (all 0 for s near zero), 4 s - a, 5 s / a (0 for a near zero).
void RtRigFloatScalarOp(std::int32_t n, RtRigArrayView out, RtRigArrayView a, float s, std::int32_t type);
// out = k f(m a): 0 sine, 1 cosine (the program's own series), 2 tangent, 3-5 the arcs of
// the argument clamped to [-1, 1].
void RtRigTrigOp(std::int32_t n, RtRigArrayView out, RtRigArrayView a, std::int32_t type, float k, float m);
// 0 ceiling, 1 floor, 2 floor(a + 0.5); both the float and its truncation are written.
void RtRigRoundOp(std::int32_t n, RtRigArrayView outInts, RtRigArrayView outFloats, RtRigArrayView a,
                  std::int32_t type);
// Count from the output view.
void RtRigIntToFloat(RtRigArrayView out, RtRigArrayView ints);
void RtRigClamp(std::int32_t n, RtRigArrayView out, RtRigArrayView a, float lo, float hi);
void RtRigPow(std::int32_t n, RtRigArrayView out, RtRigArrayView a, float e);
void RtRigAbs(std::int32_t n, RtRigArrayView out, RtRigArrayView a);
// Masks of 0 and 1, counted over a's view: s > a, a > s, s - e <= a <= s + e.
void RtRigLessThan(RtRigArrayView out, RtRigArrayView a, float s);
void RtRigGreaterThan(RtRigArrayView out, RtRigArrayView a, float s);
void RtRigEqualWithin(RtRigArrayView out, RtRigArrayView a, float s, float e);
