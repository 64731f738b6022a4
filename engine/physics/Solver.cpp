/*
 * Solves an island's constraint rows by repeated sweeps that correct one row at a time and push
 * each correction straight into the two bodies' delta slots. Setup carves the arrays out of one
 * block, SetStepParameters and LoadBodiesAndRows fill them, and RunPasses drives Solve through a
 * position pass and, unless single pass is set, a velocity pass. That order matters: the row
 * builders read the step parameters, and the passes share one impulse array. The warm start and
 * sweep are free functions so that the block solver can run them on its own CPhysLcp objects.
 */
#include "engine/physics/Solver.h"

#include <cstring>

#include "engine/math/MathMatrix.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysMemory.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverIntegration.h"
#include "engine/physics/SolverRows.h"

namespace fzgl {

namespace {

// Share of last time's impulses an island starts from; the block solver passes its own weight.
constexpr float kSolverWarmWeight = 0.85f;
constexpr float kSolverTinyImpulse = 1.4210855e-10f;

// Inlined into the sweep: as a call it took a third of the sweep's time.
[[gnu::always_inline]] inline void SolverApply(float* slot, const float* lin, const float* ang, float scale) {
    for (int k = 0; k < 3; ++k) slot[k] += scale * lin[k];
    for (int k = 0; k < 3; ++k) slot[3 + k] += scale * ang[k];
}

[[gnu::always_inline]] inline float SolverDot(const float* slot, const float* lin, const float* ang) {
    return lin[0] * slot[0] + lin[1] * slot[1] + lin[2] * slot[2] + ang[0] * slot[3] + ang[1] * slot[4] +
           ang[2] * slot[5];
}

}  // namespace

// The solver's arrays are sized from these counts and LoadBodiesAndRows compares them with what
// BuildRows returns, so a change here must match the builders. A rigid joint and an unknown kind
// give no rows.
int32_t CountConstraintRows(uint32_t kind) {
    switch (kind) {
    case kPhysRigidJoint: return 0;
    case kPhysContact: return 3;
    case kPhysFreeJoint:
    case kPhysFixedJoint:
    case kPhysHingeJoint:
    case kPhysUniversalJoint:
    case kPhysBallJoint: return 6;
    default: return 0;
    }
}

float GetInverseMass(const CPhysEntity* body) {
    if (!IsIntegratedBody(body)) return 0.0f;
    const float mass = body->GetMotion()->m_mass;
    // A mass of 2 gives 0.5. Zero, negative or NaN fails the comparison and gets 1e20, so there is
    // no division by zero.
    return mass >= 1.1920929e-5f ? 1.0f / mass : 1e20f;
}

CPhysLcp::~CPhysLcp() { PhysFree(m_allocator, m_block); }

S_PHYS_LCP_ROW* CPhysLcp::Row(int32_t i) { return &m_rows[i]; }

// Can be called again on the same object: the old block is freed first and the counts return to
// zero, so a failure leaves no rows to sweep.
bool CPhysLcp::Setup(int32_t bodyCount, int32_t rowCount, int32_t constraintCount) {
    PhysFree(m_allocator, m_block);
    m_block = nullptr;
    m_rows = nullptr;
    m_rowCount = m_bodyCount = m_constraintCount = 0;
    if (bodyCount < 0 || rowCount < 0 || constraintCount < 0) return false;
    // Per body 8 + 8 + 1 + 9 floats, per row 40 for the record and 1 for the impulse, per
    // constraint one row index, rounded up to 16 bytes. Two bodies, three rows and one constraint
    // need 52 + 123 + 1 = 176 values, or 704 bytes.
    const uint64_t bytes = ((26ull * uint64_t(bodyCount) + 41ull * uint64_t(rowCount) + uint64_t(constraintCount)) * 4 + 15) &
                           ~uint64_t(15);
    // This limit also keeps the int products below, such as 40 * rowCount, from overflowing.
    if (bytes > UINT32_MAX) return false;
    m_block = PhysAlloc(m_allocator, bytes == 0 ? 16 : bytes);
    if (m_block == nullptr) return false;
    m_totalBytes = uint32_t(bytes);
    m_rowCount = rowCount;
    m_bodyCount = bodyCount;
    m_constraintCount = constraintCount;
    auto* at = static_cast<float*>(m_block);
    // Rows come first, at the start of the block. The stride is 40 floats, so S_PHYS_LCP_ROW must
    // not grow beyond 160 bytes without changing this and the size above.
    m_rows = reinterpret_cast<S_PHYS_LCP_ROW*>(at);
    at += 40 * rowCount;
    m_velDelta = at;
    at += 8 * bodyCount;
    m_posDelta = at;
    at += 8 * bodyCount;
    m_invMass = at;
    at += bodyCount;
    m_invInertia = at;
    at += 9 * bodyCount;
    m_impulse = at;
    at += rowCount;
    m_firstRow = reinterpret_cast<int32_t*>(at);
    // Clears both delta arrays at once, which works because m_posDelta directly follows
    // m_velDelta. The other arrays stay unset until LoadBodiesAndRows.
    std::memset(m_velDelta, 0, sizeof(float) * 16 * uint64_t(bodyCount));
    return true;
}

void CPhysLcp::SetStepParameters(const CPhysScene& scene) {
    // A sub-step count of zero or less counts as one.
    const float sub = scene.m_timeStep / float(scene.m_substepCount > 0 ? scene.m_substepCount : 1);
    m_subStepTime = sub;
    m_rateOverSubStep = scene.m_errorReduction / sub;
    m_optionalRate = scene.m_solverOptions[kPhysOptionSlop] != 0 ? scene.m_penetrationSlop : 0.0f;
    m_negSpeedStep = -(sub * scene.m_gravityScale);
    m_lengthScale = scene.m_unitScale;
    // Scales with the square of the unit: a unit scale of 1 gives 0.1, and 100 gives 1000.
    m_tenthLengthSquared = 0.1f * scene.m_unitScale * scene.m_unitScale;
    m_singlePassCopy = scene.m_solverMode;
    m_levelScaling = scene.m_levelScaling;
    m_rowFlagA = scene.m_solverOptions[kPhysOptionFrameCache];
    m_randomOrderCopy = scene.m_randomOrder;
}

// Needs a successful Setup with the same counts and must follow SetStepParameters. The row total
// has to match exactly: too few rows fail at the end just as too many do on the way.
bool CPhysLcp::LoadBodiesAndRows(CPhysEntity* const* bodies, CPhysConstraint* const* constraints) {
    for (int32_t i = 0; i < m_bodyCount; ++i) {
        // Bodies that are not integrated get zero inverse mass and inertia, so they still have a
        // valid slot to index.
        m_invMass[i] = GetInverseMass(bodies[i]);
        const Matrix44 inv = IsIntegratedBody(bodies[i]) ? ComputeWorldInverseInertia(bodies[i]) : Matrix44{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m_invInertia[9 * i + 3 * r + c] = IsIntegratedBody(bodies[i]) ? inv.m[r][c] : 0.0f;
    }
    int32_t running = 0;
    for (int32_t i = 0; i < m_constraintCount; ++i) {
        CPhysConstraint* constraint = constraints[i];
        // Rows come from the kind, so a builder never writes past the counted rows.
        const int32_t expected = CountConstraintRows(constraint->m_kind);
        if (running + expected > m_rowCount) return false;
        // BuildRows receives only this object, so the first row of the constraint has to be set
        // before the call.
        m_rowBase = running;
        m_firstRow[i] = running;
        const int32_t n = expected > 0 ? constraint->BuildRows(this) : 0;
        if (n != expected) return false;
        // The constraint's stored impulses become the starting values that Solve either warm
        // starts from or zeroes.
        for (int32_t k = 0; k < n; ++k) m_impulse[running + k] = constraint->m_storedImpulse[k];
        running += n;
    }
    return running == m_rowCount;
}

bool CPhysLcp::Solve() {
    float* d = m_positionPass ? m_posDelta : m_velDelta;
    if (m_positionPass) {
        std::memset(m_posDelta, 0, sizeof(float) * 8 * uint64_t(m_bodyCount));
        if (m_warmStart) {
            WarmStartLcpRows(this, kSolverWarmWeight);
        } else {
            for (int32_t i = 0; i < m_rowCount; ++i) m_impulse[i] = 0.0f;
        }
    } else {
        // The velocity pass goes on with the impulses the position pass left in m_impulse, so it
        // also starts from that pass's deltas.
        std::memcpy(m_velDelta, m_posDelta, sizeof(float) * 8 * uint64_t(m_bodyCount));
    }
    SweepLcpRows(this, d, m_iterations, m_positionPass != 0, false);
    return true;
}

void WarmStartLcpRows(CPhysLcp* lcp, float weight) {
    for (int32_t i = 0; i < lcp->m_rowCount; ++i) {
        float w = weight * lcp->m_impulse[i];
        if (w > -kSolverTinyImpulse && w < kSolverTinyImpulse) w = 0.0f;
        const S_PHYS_LCP_ROW& row = lcp->m_rows[i];
        SolverApply(lcp->m_posDelta + 8 * row.bodyA, row.minvJLinA, row.minvJAngA, w);
        SolverApply(lcp->m_posDelta + 8 * row.bodyB, row.minvJLinB, row.minvJAngB, w);
    }
}

namespace {

// One sweep loop per pass and solver form, so the row loop carries no mode tests.
template <bool kPositionPass, bool kScaleByDiagRatio>
void SweepLcpRowsOf(CPhysLcp* lcp, float* d, int32_t iterations) {
    float* impulse = lcp->m_impulse;
    S_PHYS_LCP_ROW* rows = lcp->m_rows;
    const int32_t rowCount = lcp->m_rowCount;
    for (int32_t it = 0; it < iterations; ++it) {
        for (int32_t i = 0; i < rowCount; ++i) {
            S_PHYS_LCP_ROW& row = rows[i];
            // A friction row is bounded by the current impulse of the row it names: an impulse of
            // 10 with friction 0.5 gives -5 to 5. The bounds are renewed on each visit because
            // that impulse changes during the sweep. A negative frictionRow keeps the stored
            // bounds.
            if (row.frictionRow >= 0) {
                float h = impulse[row.frictionRow] * row.friction;
                h = h < 0.0f ? -h : h;
                row.hi = h;
                row.lo = -h;
            }
            const float rhs = kPositionPass ? row.rhsPos : row.rhsVel;
            const float old = impulse[i];
            // With old 2, rhs -1 and a dot sum of 0.5 the new impulse is 2.5; an upper bound of
            // 2.2 cuts it to 2.2, and the bodies receive a delta of 0.2.
            float x = (kScaleByDiagRatio ? old * row.diagRatio : old) - rhs -
                      (SolverDot(d + 8 * row.bodyA, row.jLinA, row.jAngA) + SolverDot(d + 8 * row.bodyB, row.jLinB, row.jAngB));
            x = x < row.hi ? x : row.hi;
            x = x > row.lo ? x : row.lo;
            impulse[i] = x;
            // Takes the difference after clamping, so the bodies get exactly the change that was
            // stored. Later rows in the same sweep already see it.
            const float delta = x - old;
            SolverApply(d + 8 * row.bodyA, row.minvJLinA, row.minvJAngA, delta);
            SolverApply(d + 8 * row.bodyB, row.minvJLinB, row.minvJAngB, delta);
        }
    }
}

}  // namespace

void SweepLcpRows(CPhysLcp* lcp, float* d, int32_t iterations, bool positionPass, bool scaleByDiagRatio) {
    if (positionPass) {
        if (scaleByDiagRatio) SweepLcpRowsOf<true, true>(lcp, d, iterations);
        else SweepLcpRowsOf<true, false>(lcp, d, iterations);
    } else {
        if (scaleByDiagRatio) SweepLcpRowsOf<false, true>(lcp, d, iterations);
        else SweepLcpRowsOf<false, false>(lcp, d, iterations);
    }
}

void CPhysLcp::RunPasses(CPhysConstraint* const* constraints, int32_t iterations, bool warmStart) {
    m_warmStart = warmStart ? 1 : 0;
    m_iterations = iterations;
    m_positionPass = 1;
    Solve();
    // Stored before the velocity pass, which goes on changing m_impulse.
    for (int32_t i = 0; i < m_constraintCount; ++i)
        constraints[i]->SetImpulses(m_impulse + m_firstRow[i], CountConstraintRows(constraints[i]->m_kind));
    if (m_singlePass) return;
    m_positionPass = 0;
    // Ten iterations give 5 here, and 6 give the minimum of 4.
    m_iterations = iterations / 2 > 4 ? iterations / 2 : 4;
    Solve();
}

}  // namespace fzgl
