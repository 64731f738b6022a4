#pragma once
// One solver row per constrained degree of freedom, and the shared steps that fill
// rows. After FinishRows the Jacobian and both right-hand sides are stored already
// multiplied by invDiag, so a sweep needs no division.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

class CPhysConstraint;
class CPhysEntity;
class CPhysLcp;

struct alignas(16) S_PHYS_LCP_ROW {
    float jLinA[3];
    float jAngA[3];
    float jLinB[3];
    float jAngB[3];
    float minvJLinA[3];
    float minvJAngA[3];
    float minvJLinB[3];
    float minvJAngB[3];
    float diag;
    float invDiag;
    float diagRatio;
    float lo;
    float hi;
    float rhsVel;
    float rhsPos;
    float cfm;
    float friction;
    float massScaleA;
    float massScaleB;
    int32_t bodyA;
    int32_t bodyB;
    int32_t frictionRow;
};
static_assert(sizeof(S_PHYS_LCP_ROW) == 160, "a row is 160 bytes");

inline constexpr float kPhysUnbounded = 1e20f;
inline constexpr float kPhysLowerLevelScale = 0.71428573f;

// Body indices, mass scales (level scale / divisor), open bounds, no friction link.
void InitRows(const CPhysConstraint* constraint, CPhysLcp* solver, int32_t count, float divisorA, float divisorB);
// Three point rows along the axes; rhsVel of each is its Jv with the bodies' own
// velocities, also written to jv[k].
void BuildPointRows(CPhysLcp* solver, const Vector4 axes[3], const Vector4& offsetA, const Vector4& offsetB,
                    int32_t count, float jv[3], const CPhysEntity* bodyA, const CPhysEntity* bodyB);
// minvJ, diag and invDiag; a row whose diag + cfm is not positive and finite gets
// invDiag 0 and so never moves.
void FinishRows(CPhysLcp* solver, int32_t count);

}  // namespace fzgl
