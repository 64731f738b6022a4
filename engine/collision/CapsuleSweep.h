#pragma once
// Conservative advancement of a moving capsule toward one triangle: step by the gap
// over the closing speed until the gap closes, the speed is too low or the motion ends.

#include <cstdint>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

// The moving capsule and its motion over the step, in the frame of the triangles.
struct alignas(16) S_CAPSULE_SWEEP {
    S_CAPSULE capsule;
    Vector4 motion;
    S_AABB sweptBox;  // around the capsule at the start and the end of the motion
    uint32_t iterationLimit;
};

// Fills the sweep of a capsule moving by motion, limit 5.
void InitCapsuleSweep(S_CAPSULE_SWEEP* sweep, const S_CAPSULE& capsule, const Vector4& motion);

// True with the time (0 to 1) and the unit normal (from the triangle toward the core)
// when the capsule reaches the triangle within the motion, or is still closing when the
// step limit ends the advance; false with t = 1 when the motion ends first or the
// capsule does not close in fast enough.
bool AdvanceCapsuleToTriangle(const S_CAPSULE_SWEEP& sweep, float* t, Vector4* normal, const S_TRIANGLE& triangle);

// The shared advance. touchDistance: a gap below it is contact; limitIsContact: what
// running out of steps means.
bool AdvanceCapsuleTowardTriangle(const S_CAPSULE& capsule, const Vector4& motion, const S_TRIANGLE& triangle,
                                  uint32_t limit, float touchDistance, bool limitIsContact, float* t,
                                  Vector4* normal);

}  // namespace fzgl
