#pragma once
// Projected Gauss-Seidel over an island's rows. A sub-step runs a position pass (its
// result moves the bodies) and a velocity pass (its result becomes their velocity);
// each body has an 8-float delta slot per pass: linear x, y, z, angular x, y, z, pad.
#include <cstdint>

namespace fzgl {

class CPhysConstraint;
class CPhysEntity;
class CPhysScene;
class IMemoryAllocator;
struct S_PHYS_LCP_ROW;

// Rows a constraint of this kind writes.
int32_t CountConstraintRows(uint32_t kind);
// 0 for a body that cannot be pushed; 1e20 for a near-massless one.
float GetInverseMass(const CPhysEntity* body);

class CPhysLcp {
public:
    explicit CPhysLcp(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CPhysLcp();
    CPhysLcp(const CPhysLcp&) = delete;
    CPhysLcp& operator=(const CPhysLcp&) = delete;

    // Sizes the arrays; false (old arrays dropped, nothing usable) when the block
    // cannot be had.
    bool Setup(int32_t bodyCount, int32_t rowCount, int32_t constraintCount);
    void SetStepParameters(const CPhysScene& scene);
    // Each constraint's body indices must name slots of `bodies`. False when the
    // constraints would write more rows than Setup counted.
    bool LoadBodiesAndRows(CPhysEntity* const* bodies, CPhysConstraint* const* constraints);
    bool Solve();
    // Position pass, the impulses stored back, then the velocity pass of max(4, n / 2).
    void RunPasses(CPhysConstraint* const* constraints, int32_t iterations, bool warmStart);

    S_PHYS_LCP_ROW* Row(int32_t i);
    float* VelocityDelta(int32_t body) { return m_velDelta + 8 * body; }
    float* PositionDelta(int32_t body) { return m_posDelta + 8 * body; }
    const float* InverseInertia(int32_t body) const { return m_invInertia + 9 * body; }
    float InverseMass(int32_t body) const { return m_invMass[body]; }
    float* Impulses() { return m_impulse; }
    int32_t RowCount() const { return m_rowCount; }
    int32_t BodyCount() const { return m_bodyCount; }

    float* m_velDelta = nullptr;
    float* m_posDelta = nullptr;
    float* m_invMass = nullptr;
    float* m_invInertia = nullptr;
    float* m_impulse = nullptr;
    int32_t* m_firstRow = nullptr;
    S_PHYS_LCP_ROW* m_rows = nullptr;
    uint32_t m_totalBytes = 0;
    int32_t m_rowBase = 0;
    int32_t m_rowCount = 0;
    int32_t m_constraintCount = 0;
    int32_t m_bodyCount = 0;
    int32_t m_iterations = 10;
    uint8_t m_singlePass = 0;
    uint8_t m_positionPass = 0;
    uint8_t m_warmStart = 1;
    // Step parameters the row builders read.
    float m_subStepTime = 0.016666668f;
    float m_rateOverSubStep = 0.0f;
    float m_optionalRate = 0.0f;      // allowed penetration
    float m_negSpeedStep = 0.0f;      // approach speed below which nothing bounces
    float m_tenthLengthSquared = 0.1f;  // squared approach speed that drops warm starting
    float m_lengthScale = 1.0f;
    uint8_t m_singlePassCopy = 0;  // caps a contact's correction speed
    uint8_t m_levelScaling = 0;
    uint8_t m_rowFlagA = 0;  // persistent contacts keep their frame
    uint8_t m_randomOrderCopy = 0;

private:
    IMemoryAllocator* m_allocator;
    void* m_block = nullptr;
};

// Projected Gauss-Seidel sweeps over the solver's rows on the delta array d; a block
// scales each old impulse by its row's diagRatio, an island does not.
void SweepLcpRows(CPhysLcp* lcp, float* d, int32_t iterations, bool positionPass, bool scaleByDiagRatio);
// Adds weight x each row's impulse to the position deltas (tiny products skipped).
void WarmStartLcpRows(CPhysLcp* lcp, float weight);

}  // namespace fzgl
